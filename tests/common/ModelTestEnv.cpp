// Linked into the test programs of subsystems 3 and up: their modules start
// after the core modules, as in the program.
#include "imagebuffer/ModelInit.h"

#include <gtest/gtest.h>

namespace {
class ModelEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ModelInit(); }
    void TearDown() override { ModelDone(); }
};

const auto *const g_env = ::testing::AddGlobalTestEnvironment(new ModelEnvironment);
} // namespace
