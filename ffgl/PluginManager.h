// The parameter table and input counts of one plugin object. The prototype instance answers the
// module-level queries from it; every instance keeps its own values in it.
#pragma once

#include "ffgl/Params.h"

#include <string>
#include <vector>

class CFFGLPluginManager {
public:
    virtual ~CFFGLPluginManager() = default;

    size_t GetNumParams() const { return params_.size(); }
    ffglqs::Param* GetParam(size_t index) const { return index < params_.size() ? params_[index].get() : nullptr; }
    ffglqs::Param* GetParam(const std::string& name) const;
    const std::vector<ffglqs::ParamPtr>& GetParams() const { return params_; }

    int GetMinInputs() const { return minInputs_; }
    int GetMaxInputs() const { return maxInputs_; }

protected:
    void SetMinInputs(int count) { minInputs_ = count; }
    void SetMaxInputs(int count) { maxInputs_ = count; }
    // Appends a parameter; a second parameter of the same name is refused (returns null).
    ffglqs::Param* AddParam(ffglqs::ParamPtr param);

private:
    std::vector<ffglqs::ParamPtr> params_;
    int minInputs_ = 0;
    int maxInputs_ = 0;
};
