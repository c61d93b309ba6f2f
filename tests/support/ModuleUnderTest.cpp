#include "ModuleUnderTest.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace orvtest {

ModuleUnderTest::ModuleUnderTest() {
    const std::string path = std::string(ORV_BINARY_DIR) + "/OrvSablorne.so";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
        return;
    }
    main_ = reinterpret_cast<PlugMainFunction>(dlsym(handle_, "plugMain"));
    setLog_ = reinterpret_cast<SetLogCallbackFunction>(dlsym(handle_, "SetLogCallback"));
    if (!main_ || !setLog_) ADD_FAILURE() << "the module lacks plugMain or SetLogCallback";
}

ModuleUnderTest::~ModuleUnderTest() {
    if (main_) call(2, 0u);
    if (handle_) dlclose(handle_);
}

FFMixed ModuleUnderTest::call(uint32_t code, FFMixed input, void* instance) const { return main_(code, input, instance); }
FFMixed ModuleUnderTest::call(uint32_t code, const void* pointer, void* instance) const {
    return call(code, ffMixedPointer(pointer), instance);
}
FFMixed ModuleUnderTest::call(uint32_t code, uint32_t value, void* instance) const {
    return call(code, ffMixedUInt(value), instance);
}

int ModuleUnderTest::paramIndex(const std::string& name) const {
    uint32_t n = call(4, 0u).UIntValue;
    for (uint32_t i = 0; i < n; ++i) {
        const char* p = static_cast<const char*>(call(5, i).PointerValue);
        if (p && name == p) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace orvtest
