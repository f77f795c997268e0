#include "InterpTestSupport.h"
#include <gtest/gtest.h>

TEST(CheckGCode, ATextComesBackInTheCodePageItWasStoredIn)
{
    // The checked text is stored and read back alike: the error names the
    // line exactly as it was given, also for letters whose bytes differ
    // between the Western and Central European code pages.
    InitCodeTables();
    const juce::String line = juce::String::fromUTF8("G1 X1 X2 (\xc2\xa3" "5 \xc3\xb1" "and\xc3\xba \xe2\x82\xac)");
    EXPECT_EQ(Interpreter::CheckGCode(0, line, nullptr, nullptr), "Multiple X codes in one line\n\nLine (1):\n" + line);
    EXPECT_EQ(Interpreter::CheckGCode(0, juce::String::fromUTF8("G1 X1 (\xc2\xa3 \xc3\xb1)"), nullptr, nullptr), "");
}
