/* test_main.cpp - the main of every unit test program: GoogleTest's, with
   GlobalStateGuard (test_support.h) around each test. */
#include <gtest/gtest.h>

#include "test_support.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    /* The listener list owns the guard. */
    ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalStateGuard);
    return RUN_ALL_TESTS();
}
