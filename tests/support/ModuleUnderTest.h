// The built plugin module, loaded through its exported entry points only, as a host loads it
// (the host's module client), for tests that drive it call by call.
#pragma once

#include "host/ModuleClient.h"

#include <memory>
#include <string>

namespace orvtest {

class ModuleUnderTest {
public:
    ModuleUnderTest();  // loads ORV_BINARY_DIR/OrvSablorne.so; fails the test when it cannot
    ~ModuleUnderTest();
    ModuleUnderTest(const ModuleUnderTest&) = delete;
    ModuleUnderTest& operator=(const ModuleUnderTest&) = delete;

    bool loaded() const { return client_ != nullptr; }
    FFMixed call(uint32_t code, FFMixed input, void* instance = nullptr) const { return client_->call(code, input, instance); }
    FFMixed call(uint32_t code, const void* pointer, void* instance = nullptr) const {
        return client_->call(code, pointer, instance);
    }
    FFMixed call(uint32_t code, uint32_t value, void* instance = nullptr) const { return client_->call(code, value, instance); }
    SetLogCallbackFunction setLog() const { return client_->setLog(); }

    // Parameter index by name, or -1.
    int paramIndex(const std::string& name) const { return client_->parameterIndex(name); }

private:
    std::unique_ptr<host::ModuleClient> client_;
};

inline float asFloat(FFMixed m) { return ffMixedToFloat(m); }
inline FFMixed floatArg(float v) { return ffMixedFloat(v); }
constexpr uint32_t kFail = 0xFFFFFFFFu;

}  // namespace orvtest
