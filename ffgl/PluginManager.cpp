/*
 * Finds parameters by linear search, which also keeps names unique on adding.
 */
#include "ffgl/PluginManager.h"

ffglqs::Param* CFFGLPluginManager::GetParam(const std::string& name) const {
    for (const auto& p : params_)
        if (p->name() == name) return p.get();
    return nullptr;
}

ffglqs::Param* CFFGLPluginManager::AddParam(ffglqs::ParamPtr param) {
    if (!param || GetParam(param->name())) return nullptr;
    params_.push_back(std::move(param));
    // The pointer survives growth of the table, because the vector moves only the shared pointers.
    return params_.back().get();
}
