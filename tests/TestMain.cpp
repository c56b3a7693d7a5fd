#include <gtest/gtest.h>

#include "platform/runtime/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Expected error lines are asserted through LogRecorder, not printed.
    if (!std::getenv("CD_TEST_VERBOSE")) {
        cd::Log::SetEchoToStderr(false);
    }
    return RUN_ALL_TESTS();
}
