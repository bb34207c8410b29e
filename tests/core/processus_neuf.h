// Runs a body in a new process of this test program (a death test that must exit with 0), whose
// module state is the one of a fresh start; the body's failures are reported through its exit code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define EN_PROCESSUS_NEUF(corps)                                                                             \
    do {                                                                                                     \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                      \
        EXPECT_EXIT(                                                                                         \
            {                                                                                                \
                corps;                                                                                       \
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);                                           \
            },                                                                                               \
            ::testing::ExitedWithCode(0), "");                                                               \
    } while (0)
