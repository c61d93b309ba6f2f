// The host's side of one FFGL module, known only through its exports: loading it, calling
// plugMain, telling a failure code from an answer, and walking its parameters as it describes
// them (values in each parameter's own units, as FFGL 2 hosts send them). Used by ffgl-host,
// module-answers, the Windows test host and the tests that drive the built module.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "host/Failure.h"

#include <string>
#include <vector>

namespace host {

inline bool failed(FFMixed m) { return m.UIntValue == ffgl::kFailure; }

struct ParameterOption {
    std::string label;  // empty when the module names none
    float value = 0;    // what the option sends (its element value; its index when refused)
};

struct Parameter {
    std::string name;
    std::string displayName, group;  // as answered; empty when refused
    bool displayNameRefused = false, groupRefused = false;
    uint32_t type = 0;
    bool ranged = false;  // the module answered its range; otherwise min..max is 0..1
    float min = 0, max = 1;
    float defaultValue = 0;  // in the parameter's own units; an option's element value
    std::string defaultText;
    bool hasDefaultText = false;
    std::vector<ParameterOption> options;

    bool textual() const { return type == ffgl::kTypeText || type == ffgl::kTypeFile; }
    // The name people read: the display name, or the name when there is none.
    const std::string& shownName() const { return displayName.empty() ? name : displayName; }
    // The option whose element value is nearest `value`, or -1 when there are none.
    int optionAt(float value) const;
};

class ModuleClient {
public:
    // Loads the module (a bare file name is looked for in the current folder) and looks up
    // plugMain; the log callback, when given and exported, is handed over at once. Throws Failure.
    explicit ModuleClient(const std::string& path, LogCallback log = nullptr);
    // De-initialises and unloads the module (when `unload` has not already).
    ~ModuleClient();
    ModuleClient(const ModuleClient&) = delete;
    ModuleClient& operator=(const ModuleClient&) = delete;

    // De-initialises and unloads the module now.
    void unload();

    FFMixed call(uint32_t code, FFMixed input, void* instance = nullptr) const;
    FFMixed call(uint32_t code, const void* pointer, void* instance = nullptr) const {
        return call(code, ffMixedPointer(pointer), instance);
    }
    FFMixed call(uint32_t code, uint32_t value, void* instance = nullptr) const {
        return call(code, ffMixedUInt(value), instance);
    }
    PlugMainFunction plugMain() const { return main_; }
    // The module's log callback setter, or null when it exports none.
    SetLogCallbackFunction setLog() const { return setLog_; }

    // Throws Failure when the module refuses.
    void initialise() const;
    // The module's identity record. Throws Failure when it gives none.
    const PluginInfoStruct& info() const;
    // The module's extended information, or null.
    const PluginExtendedInfoStruct* extendedInfo() const;

    // Every parameter as the module describes it. Display names and groups are asked with
    // `instance` when one is given (some modules answer them only then). Throws Failure when the
    // module gives no count or a parameter has no name.
    std::vector<Parameter> parameters(void* instance = nullptr) const;
    // A parameter's index by its name, or -1.
    int parameterIndex(const std::string& name) const;

private:
    void* library_ = nullptr;
    PlugMainFunction main_ = nullptr;
    SetLogCallbackFunction setLog_ = nullptr;
};

}  // namespace host
