#include "XvfbAtoms.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// The main of every program whose tests open real windows. CTest runs them on a
// private Xvfb screen (tests/support/xvfb-run-test.sh); the test thread is JUCE's
// message thread, as in a plug-in host.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!morvik::test::createWindowManagerAtoms())
    {
        std::fprintf(stderr, "No X display: run this program under xvfb-run.\n");
        return 1;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
