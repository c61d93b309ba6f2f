// The built plugin module, loaded through its exported entry points only, as a host loads it.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <cstring>
#include <string>

namespace orvtest {

class ModuleUnderTest {
public:
    ModuleUnderTest();  // loads ORV_BINARY_DIR/OrvSablorne.so; fails the test when it cannot
    ~ModuleUnderTest();
    ModuleUnderTest(const ModuleUnderTest&) = delete;
    ModuleUnderTest& operator=(const ModuleUnderTest&) = delete;

    bool loaded() const { return main_ != nullptr; }
    FFMixed call(uint32_t code, FFMixed input, void* instance = nullptr) const;
    FFMixed call(uint32_t code, const void* pointer, void* instance = nullptr) const;
    FFMixed call(uint32_t code, uint32_t value, void* instance = nullptr) const;
    SetLogCallbackFunction setLog() const { return setLog_; }

    // Parameter index by name, or -1.
    int paramIndex(const std::string& name) const;

private:
    void* handle_ = nullptr;
    PlugMainFunction main_ = nullptr;
    SetLogCallbackFunction setLog_ = nullptr;
};

inline float asFloat(FFMixed m) { return ffMixedToFloat(m); }
inline FFMixed floatArg(float v) { return ffMixedFloat(v); }
constexpr uint32_t kFail = 0xFFFFFFFFu;

}  // namespace orvtest
