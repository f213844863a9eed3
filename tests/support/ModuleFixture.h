// A test suite whose tests drive Morv.dll as a host: the module is loaded once for the suite.
#pragma once

#include "EffectHost.h"
#include "ModulePath.h"

#include <gtest/gtest.h>

class ModuleFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { module = new host::EffectModule(MorvModulePath()); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(module->Loaded()); }

    static inline host::EffectModule* module = nullptr;
};
