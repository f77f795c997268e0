#include "InterpTestSupport.h"
#include "interpreter/InterpreterInstances.h"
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

// A "/" inside an expression or a comment is text of the line: the error
// names the whole line and the reason. A "/" that starts the line is the
// optional block: with the switch on the line runs (and its error names the
// line with its "/"), with it off the line is a comment.
TEST(CheckGCode, ErrorsOfLinesWithASlashNameTheWholeLine)
{
    InitCodeTables();
    struct Case
    {
        const char* line;
        bool optionalBlock;
        bool error;
    };
    const Case cases[] = {
        { "#<_z>=[1/0]", true, true },
        { "G0 X[10/0] (feed 1/2)", true, true },
        { "(a/b) #1=[2/0]", true, true },
        { "#1=[1/0] ; a/b", true, true },
        { "#1=[4/2] G0 X[#1/0]", true, true },
        { "/#<_z>=[1/0]", true, true },
        { "/#<_z>=[1/0]", false, false },
        { "G0 X1 //c [1/0]", true, false },
        { "G0 X1 /Y[1/0]", true, false },
    };
    Interpreter::InterpCls global;
    Interpreter::InterpCls* before = Interpreter::InterpreterInstance;
    Interpreter::InterpreterInstance = &global;
    for (const Case& c : cases)
    {
        global.setup.optionalBlock = c.optionalBlock;
        const juce::String text = Interpreter::CheckGCode(0, c.line, nullptr, nullptr);
        if (!c.error)
        {
            EXPECT_EQ(text, "") << c.line;
            continue;
        }
        EXPECT_EQ(text, "Invalid argument for '/'\n\nLine (1):\n" + juce::String(c.line)) << c.line;
        // As the second line of a program, the same.
        EXPECT_EQ(Interpreter::CheckGCode(0, juce::String("G21 G90\n") + c.line + "\nM2", nullptr, nullptr),
                  "Invalid argument for '/'\n\nLine (2):\n" + juce::String(c.line))
            << c.line;
    }
    Interpreter::InterpreterInstance = before;
}
