/*
 * Drives whole programs through the interpreter and checks the return codes, the error texts and
 * what Init copies. A run has two passes over the same lines: PrescanLine until it returns -1,
 * which registers subroutines, then ResetLevels, then ProcessLine until it stops returning 0. In
 * both passes 0 means go on, -1 the end and 1 an error. Errors are kept in the interpreter, and
 * their text is put together from the message, the line number and the line itself.
 */
#include "InterpTestSupport.h"
#include "interpreter/state/InterpSettings.h"
#include "core/SettingsData.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using Interpreter::InterpCls;
using Interpreter::LineListCls;

namespace
{
// Clearing first lets one store be filled again for a second run. The index is built last, once
// all lines are in.
void Fill(LineListCls& store, std::initializer_list<const char*> lines)
{
    store.Clear();
    for (const char* l : lines) store.AddLine(static_cast<int>(std::strlen(l)), l);
    store.BuildIndex();
}

// Runs a program in the calling order of a driver; the last code.
int RunProgram(InterpCls& interp, LineListCls& program)
{
    InitCodeTables();
    interp.Init(&program, nullptr, nullptr);
    int rc;
    while ((rc = interp.PrescanLine()) == 0) {}
    // Anything but -1 is a prescan error, and the program is then not executed.
    if (rc != -1) return rc;
    interp.ResetLevels();
    while ((rc = interp.ProcessLine()) == 0) {}
    return rc;
}
}

TEST(InterpCls, AProgramOfEmptyLinesRunsToTheEnd)
{
    LineListCls program;
    Fill(program, { "", "", "" });
    auto interp = std::make_unique<InterpCls>();
    interp->Init(&program, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(interp->PrescanLine(), 0);
    // The end is reported by a call of its own: three lines give three zeros, and the fourth call
    // gives -1.
    EXPECT_EQ(interp->PrescanLine(), -1);
    // Goes back to the first line, as the prescan has left the counter at the end of the program.
    interp->ResetLevels();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(interp->ProcessLine(), 0);
    EXPECT_EQ(interp->ProcessLine(), -1);
    EXPECT_FALSE(interp->HasError());
}

// A run of lines that define nothing may go in one call; a definition stops
// the run, so it is registered like every line after it.
TEST(InterpCls, APrescanRunStopsAtADefinition)
{
    LineListCls program;
    Fill(program, { "G0 X1", "", "G1 X2", "o100 sub", "G1 X3", "o100 endsub", "G1 X4", "G1 X5", "M30" });
    InitCodeTables();
    auto interp = std::make_unique<InterpCls>();
    interp->Init(&program, nullptr, nullptr);
    // A reference, so it shows the live position after each call.
    const int& counter = interp->state.levels[0].lineCounter;
    // Although 100 lines are allowed, the run takes the three plain lines and stops before "o100
    // sub". The next call takes that definition alone, and the counter goes from 3 to 4.
    EXPECT_EQ(interp->PrescanLine(100), 0);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(interp->PrescanLine(100), 0);
    EXPECT_EQ(counter, 4);
    int rc;
    while ((rc = interp->PrescanLine(2)) == 0) EXPECT_LE(counter, 9);
    EXPECT_EQ(rc, -1);
    EXPECT_FALSE(interp->HasError());
    // The subroutine is found by the name after the o, as text.
    EXPECT_NE(interp->state.oword.subs.Find("100"), nullptr);
}

TEST(InterpCls, EndRequiredMakesAMissingProgramEndAnError)
{
    LineListCls program;
    Fill(program, { "G0 X1" });
    auto interp = std::make_unique<InterpCls>();
    interp->Init(&program, nullptr, nullptr);
    interp->setup.endRequired = true;
    interp->ResetLevels();
    EXPECT_EQ(interp->ProcessLine(), 0);
    // With the option on, running out of lines is an error, so the code is 1 where it would
    // otherwise be -1.
    EXPECT_EQ(interp->ProcessLine(), 1);
    EXPECT_TRUE(interp->GetErrorText().startsWith("Unexpected end of file"));

    // The line after M30 proves that the program end is what stops the run: -1 comes on the second
    // call, while a line is still left.
    Fill(program, { "G0 X1", "M30", "G0 X2" });
    interp->Init(&program, nullptr, nullptr);
    interp->setup.endRequired = true;
    EXPECT_EQ(interp->ProcessLine(), 0);
    EXPECT_EQ(interp->ProcessLine(), -1);   // M30 ends the run
}

TEST(InterpCls, ErrorTextNamesTheLineItHappenedOn)
{
    LineListCls program;
    Fill(program, { "G0 X1", "G1 X2", "G1 X3 X4", "G1 X5" });
    auto interp = std::make_unique<InterpCls>();
    EXPECT_EQ(RunProgram(*interp, program), 1);
    // Line numbers in messages start at 1, and the text is that of the failing line, not of the
    // one after it.
    EXPECT_EQ(interp->GetErrorText(), "Multiple X codes in one line\n\nLine (3):\nG1 X3 X4");
    char text[16];
    int number = 0;
    interp->GetErrorLine(text, sizeof(text), number);
    EXPECT_EQ(number, 3);
    EXPECT_STREQ(text, "G1 X3 X4");
    // The trace reads from the outer function to the inner one that found the error.
    EXPECT_EQ(interp->error.TraceText(), "ReadLine <- ReadX");
}

TEST(InterpCls, ErrorInASubroutineTextNamesThatTextsLine)
{
    // The number and the text of an error come from the same line, also when
    // a subroutine of another file is running.
    // Errors recorded with a function name and those recorded without one
    // (the polar-word refusal) alike.
    const struct
    {
        const char* line;
        const char* message;
    } cases[] = {
        { "G1 Q", "Unexpected end of line" },
        { "G1 @5 ^90 X1", "Polar coordinates and X word not allowed" },
    };
    for (const auto& c : cases)
    {
        // Both texts are declared before the interpreter, which holds pointers to them, and so are
        // destroyed after it.
        LineListCls program, sub;
        Fill(program, { "G0 X1", "G1 X2" });
        Fill(sub, { "G1 X1", "G1 X2", c.line });
        auto interp = std::make_unique<InterpCls>();
        interp->Init(&program, nullptr, nullptr);
        // The call is set up by hand instead of being run: level 0 stands in the main program,
        // level 1 in the subroutine. The two counters differ, so a number taken from the wrong
        // level would show.
        interp->state.levels[0].lineCounter = 1;
        interp->state.currentLevel = 1;
        interp->state.levels[1].name.Assign("probe", 5);
        interp->state.levels[1].text = &sub;
        // Two lines count as done, so the next one is the third, reported as "3 of probe".
        interp->state.levels[1].lineCounter = 2;
        EXPECT_EQ(interp->ProcessLine(), 1) << c.line;
        EXPECT_EQ(interp->GetErrorText().toStdString(), std::string(c.message) + "\n\nLine (3 of probe):\n" + c.line);
    }
}

TEST(InterpCls, AnOverLongProgramLineStopsTheRunWithItsNumber)
{
    LineListCls program;
    // The line has 5 + 600 + 2 = 607 characters, over the limit of 512. The spaces count too,
    // though the words alone would fit.
    const std::string longLine = "G1 X1" + std::string(600, ' ') + "Y2";
    program.AddLine(5, "G0 X0");
    program.AddLine(static_cast<int>(longLine.size()), longLine.c_str());
    program.BuildIndex();
    auto interp = std::make_unique<InterpCls>();
    EXPECT_EQ(RunProgram(*interp, program), 1);
    EXPECT_TRUE(interp->GetErrorText().startsWith("Line too long (more than 512 characters)\n\nLine (2):\nG1 X1"));
}

TEST(InterpCls, SetErrorKeepsTheFirstMessageAndTracesCallers)
{
    auto interp = InterpTest::MakeInterp();
    // A code of 0 without a pending error passes through and leaves no trace.
    EXPECT_EQ(interp->SetError(0, "Nothing", false, nullptr), 0);
    EXPECT_TRUE(interp->error.trace.empty());
    EXPECT_EQ(interp->SetError(1, "Inner", false, "first %d", 1), 1);
    // A caller that passes an error on gives no message of its own. It adds its name to the trace,
    // and the first message stays.
    EXPECT_EQ(interp->SetError(1, "Outer", false, nullptr), 1);
    EXPECT_EQ(interp->SetError(0, "Later", false, nullptr), 0);
    EXPECT_EQ(interp->GetErrorText(), "first 1");
    EXPECT_EQ(interp->error.TraceText(), "LogError <- Outer <- Inner");
    const std::string longName(200, 'f');
    interp->SetError(1, longName.c_str(), false, nullptr);
    // Names in the trace are cut to 79 characters. The newest name is at the back, while the trace
    // text starts with it.
    EXPECT_EQ(interp->error.trace.back().size(), 79u);
    interp->ClearError();
    EXPECT_FALSE(interp->HasError());
    EXPECT_EQ(interp->GetErrorText(), juce::String());
}

TEST(InterpCls, InitCopiesSetupAndStateFromAnotherInterpreter)
{
    InitCodeTables();
    auto global = std::make_unique<InterpCls>();
    global->Init(nullptr, nullptr, nullptr);
    global->state.params[12] = 4;
    global->state.globals.Set("_probe_depth", 0, 1, -3);
    global->state.modal.units = 1;
    global->setup.tools.GetEntry(5)->number = 5;
    global->setup.tools.GetEntry(5)->D = 6;
    auto preview = std::make_unique<InterpCls>();
    // The setup comes from the second argument and the state from the third.
    preview->Init(nullptr, &global->setup, global.get());
    EXPECT_EQ(preview->state.params[12], 4);
    EXPECT_EQ(preview->state.globals.GetValue("_probe_depth"), -3);
    // The copied variables must belong to the new interpreter. Keeping the source as owner would
    // tie the preview to the other object.
    EXPECT_EQ(preview->state.globals.GetOwner(), preview.get());
    EXPECT_EQ(preview->state.modal.units, 1);
    EXPECT_EQ(preview->setup.tools.GetEntry(5)->D, 6);
    EXPECT_STREQ(preview->state.levels[0].name.Text(), "MAIN");

    // Without a source: the defaults, some of them from the settings record.
    const SettingsData saved = SettingsDataInstance;
    SettingsDataInstance.speedFeed = 1500;
    SettingsDataInstance.units = 1;
    // Changing the record is not enough: the interpreter reads the values last handed in.
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
    preview->Init(nullptr, nullptr, nullptr);
    // The record is shared by the whole process, so it is restored and handed in again before the
    // checks. These still see 1500, because Init has already taken the values over.
    SettingsDataInstance = saved;
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
    EXPECT_EQ(preview->state.params[12], 0);
    EXPECT_EQ(preview->state.modal.units, 1);
    EXPECT_EQ(preview->state.modal.feedPerMinute, 1500);
    EXPECT_TRUE(std::isnan(preview->state.globals.GetValue("_probe_depth")));
}

TEST(CheckGCode, ReportsEmptyMissingAndWrongPrograms)
{
    InitCodeTables();
    using Interpreter::CheckGCode;
    InterpTest::TempDir dir;
    const juce::File empty = dir.File("empty.nc");
    empty.create();
    // The first argument selects the source: 0 for the text, 1 for the file, 2 for the memory
    // block.
    EXPECT_EQ(CheckGCode(1, {}, InterpTest::TempDir::Wide(empty).c_str(), nullptr), "Program is empty");
    EXPECT_EQ(CheckGCode(1, {}, L"/nonexistent-folder/x.nc", nullptr), "Unable to open file");
    juce::MemoryBlock none;
    EXPECT_EQ(CheckGCode(2, {}, nullptr, &none), "Program is empty");
    // Empty text passes without a message, while an empty file or block is reported.
    EXPECT_EQ(CheckGCode(0, "", nullptr, nullptr), "");

    const juce::File good = dir.File("good.nc");
    good.replaceWithText("G0 X1\nG1 Y2 F100\nM30\n");
    EXPECT_EQ(CheckGCode(1, {}, InterpTest::TempDir::Wide(good).c_str(), nullptr), "");
    // The 16 bytes are the 15 characters of the two lines and the terminating zero of the literal,
    // which does not appear in the reported line.
    const juce::MemoryBlock bad("G0 X1\nG1 Y2 Y3\n", 16);
    EXPECT_EQ(CheckGCode(2, {}, nullptr, &bad), "Multiple Y codes in one line\n\nLine (2):\nG1 Y2 Y3");

    // The whole of a long text is checked, not its first 511 bytes.
    const juce::String text = "G1 X1" + juce::String::repeatedString(" ", 600) + "Y2 Y3";
    EXPECT_TRUE(CheckGCode(0, text, nullptr, nullptr).startsWith("Line too long"));
}
