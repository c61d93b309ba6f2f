/*
 * Loads the module through a host client and turns a load failure into a test failure, leaving
 * client_ null, so tests must check loaded() before any call.
 */
#include "ModuleUnderTest.h"

#include <gtest/gtest.h>

namespace orvtest {

ModuleUnderTest::ModuleUnderTest() {
    try {
        client_ = std::make_unique<host::ModuleClient>(std::string(ORV_BINARY_DIR) + "/OrvSablorne.so");
    } catch (const host::Failure& e) {
        ADD_FAILURE() << e.what();
        return;
    }
    if (!client_->setLog()) ADD_FAILURE() << "the module lacks SetLogCallback";
}

ModuleUnderTest::~ModuleUnderTest() = default;

}  // namespace orvtest
