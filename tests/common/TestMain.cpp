// Test entry shared by every suite: JUCE needs its message manager and an
// application factory even when no window is shown.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
