// Execution of O-words: the messages of misplaced and unmatched O-words, how
// often each loop runs, calls with their arguments and return values,
// recursion, and subroutine files.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using ExecTest::Lines;

namespace
{
struct ErrorCase
{
    std::vector<const char*> lines;
    const char* message;
};

std::unique_ptr<ExecTest::Run> RunLines(const std::vector<const char*>& lines, int loopLimit = 0)
{
    return ExecTest::Lines(lines, [loopLimit](Interpreter::InterpCls& i) { i.setup.loopLimit = loopLimit; });
}

double Param(const ExecTest::Run& run, int n)
{
    return run.interp->state.params[n];
}
}

TEST(OWordExec, MisplacedAndUnmatchedOWordsSayWhatIsWrong)
{
    const ErrorCase cases[] = {
        { { "O1 endif" }, "Unexpected O-word 'endif' without 'if' '#1'" },
        { { "O1 else" }, "Unexpected O-word 'else' without 'if' '#1'" },
        { { "O1 elseif [1]" }, "Unexpected O-word 'elseif' without 'if' '#1'" },
        { { "O1 endwhile" }, "Unexpected O-word 'endwhile' without 'while' '#1'" },
        { { "O1 endrepeat" }, "Unexpected O-word 'endrepeat' without 'repeat' '#1'" },
        { { "O1 break" }, "Unexpected O-word 'break' without 'do' or 'while' '#1'" },
        { { "O1 continue" }, "Unexpected O-word 'break' without 'do' or 'while' '#1'" },
        // Blocks closed, so that the pre-scan passes them and the line runs.
        { { "O1 repeat [2]", "O1 break", "O1 endrepeat" }, "Unexpected O-word 'break' without 'do' or 'while' '#1'" },
        { { "O1 if [1]", "O1 if [1]", "O1 endif", "O1 endif" }, "Unexpected O-word 'if' '#1'" },
        { { "O1 if [1]", "O1 do", "O1 while [0]", "O1 endif" }, "Unexpected O-word 'do' '#1'" },
        { { "O1 if [1]", "O1 while [1]", "O1 endwhile", "O1 endif" }, "Unexpected O-word 'while' '#1'" },
        { { "O1 if [1]", "O1 repeat [1]", "O1 endrepeat", "O1 endif" }, "Unexpected O-word 'repeat' '#1'" },
        { { "O1 while [1]", "O1 endif" }, "Unexpected O-word 'endif' without 'if' '#1'" },
        { { "O100 endsub" }, "Unexpected O-word 'endsub' without 'sub' '100'" },
        { { "O100 return" }, "Unexpected O-word 'return' without 'sub' '100'" },
        { { "M99" }, "Unexpected O-word 'return' without 'sub' 'MAIN'" },
        { { "O<a> sub", "O<b> endsub", "O<a> endsub", "O<a> call", "O<a> return" },
          "Unexpected O-word 'endsub' without 'sub' 'b'" },
        { { "O<nosuch> call [1]" }, "O-word 'call' can not find 'sub' 'nosuch'" },
        { { "M98 P77" }, "O-word 'call' can not find 'sub' '77'" },
        { { "G65 P78 A1" }, "O-word 'call' can not find 'sub' '78'" },
        { { "O1 if [1]", "O100 sub", "O100 endsub", "O1 endif" }, "O-word 'sub' should not be nested '100'" },
        { { "O100 sub", "O101 sub", "O101 endsub", "O100 endsub" }, "O-word 'sub' should not be nested '101'" },
        { { "O<a> sub", "O1000", "O<a> endsub", "O<a> call" }, "O-word 'sub' should not be nested '1000'" },
        // The name is made while the line runs; the pre-scan saw #1 = 0.
        { { "#1 = 5", "O<s#1> sub", "O<s#1> endsub" }, "O-word 'sub' 's5' was not found by the pre-scan" },
        { { "M70", "M71", "M72" }, "Modal state can not be restored" },
    };
    for (const ErrorCase& c : cases)
    {
        std::vector<const char*> lines = c.lines;
        lines.push_back("M30");
        auto run = RunLines(lines);
        EXPECT_EQ(run->rc, 1) << c.lines[0];
        EXPECT_EQ(run->Message(), c.message) << c.lines[0];
    }
}

// A program that runs out of lines before the O-word that closes a skipped
// block, a definition or a subroutine has lost its end: that is no program end.
TEST(OWordExec, TextEndingInsideABlockOrSubroutineIsAnError)
{
    const std::vector<const char*> cases[] = {
        { "O100 sub", "G0 X1", "M30" },
        { "O100 call", "M30", "O100 sub", "G0 X1" },
        { "M98 P5", "M30", "O5", "G0 X1" },
        { "M98 P5", "M30", "O5", "M99 P40", "N30 M30" },
    };
    for (const auto& lines : cases)
    {
        auto run = RunLines(lines);
        EXPECT_EQ(run->rc, 1) << lines[0] << " " << lines.back();
        EXPECT_EQ(run->Message(), "Unexpected end of file") << lines[0] << " " << lines.back();
    }
    // A block left open, skipped or not, is refused before anything runs,
    // at the line that opened it: the file may have been cut short.
    struct OpenCase { std::vector<const char*> lines; const char* message; };
    const OpenCase open[] = {
        { { "O1 if [0]", "G0 X1", "M30" }, "O-word 'if' '1' has no 'endif'" },
        { { "O1 while [0]", "G0 X1", "M30" }, "O-word 'while' '1' has no 'endwhile'" },
        { { "O1 if [1]", "G0 X1" }, "O-word 'if' '1' has no 'endif'" },
    };
    for (const OpenCase& c : open)
    {
        auto run = RunLines(c.lines);
        EXPECT_EQ(run->rc, 1) << c.lines[0];
        EXPECT_EQ(run->Message(), c.message) << c.lines[0];
        EXPECT_TRUE(run->records.empty()) << c.lines[0] << ": something was sent";
    }
}

// How often the body of each loop runs, with and without the loop limit
// (which counts passes: a limit of 2 runs a body twice).
TEST(OWordExec, LoopBodiesRunAsOftenAsTheirLoopSays)
{
    struct LoopCase { const char* name; std::vector<const char*> lines; int limit; double passes; };
    const LoopCase cases[] = {
        { "repeat 3", { "O1 repeat [3]", "#10 = [#10 + 1]", "O1 endrepeat" }, 0, 3 },
        { "repeat 1", { "O1 repeat [1]", "#10 = [#10 + 1]", "O1 endrepeat" }, 0, 1 },
        { "repeat 0", { "O1 repeat [0]", "#10 = [#10 + 1]", "O1 endrepeat" }, 0, 0 },
        { "repeat -2", { "O1 repeat [-2]", "#10 = [#10 + 1]", "O1 endrepeat" }, 0, 0 },
        { "repeat 2.6", { "O1 repeat [2.6]", "#10 = [#10 + 1]", "O1 endrepeat" }, 0, 3 },
        { "repeat huge", { "O1 repeat [1000000 * 1000000]", "#10 = [#10 + 1]", "O1 endrepeat" }, 5, 5 },
        { "repeat limited", { "O1 repeat [5]", "#10 = [#10 + 1]", "O1 endrepeat" }, 2, 2 },
        { "while", { "O1 while [#10 lt 3]", "#10 = [#10 + 1]", "O1 endwhile" }, 0, 3 },
        { "while false", { "O1 while [0]", "#10 = [#10 + 1]", "O1 endwhile" }, 0, 0 },
        { "while limited", { "O1 while [#10 lt 3]", "#10 = [#10 + 1]", "O1 endwhile" }, 2, 2 },
        { "while limit 1", { "O1 while [1]", "#10 = [#10 + 1]", "O1 endwhile" }, 1, 1 },
        { "do", { "O1 do", "#10 = [#10 + 1]", "O1 while [#10 lt 4]" }, 0, 4 },
        { "do false", { "O1 do", "#10 = [#10 + 1]", "O1 while [0]" }, 0, 1 },
        { "do limited", { "O1 do", "#10 = [#10 + 1]", "O1 while [1]" }, 3, 3 },
        { "do break", { "O1 do", "#10 = [#10 + 1]", "O2 if [#10 eq 2]", "O1 break", "O2 endif", "O1 while [1]" }, 0, 2 },
        { "while break", { "O1 while [1]", "#10 = [#10 + 1]", "O1 break", "#10 = 99", "O1 endwhile" }, 0, 1 },
        { "M98 L", { "M98 P7 L4", "#10 = #40", "M30", "O7", "#40 = [#40 + 1]", "M99" }, 0, 4 },
        { "M98 L limited", { "M98 P7 L4", "#10 = #40", "M30", "O7", "#40 = [#40 + 1]", "M99" }, 2, 2 },
        { "M98 L of a sub", { "M98 P7 L3", "#10 = #40", "M30", "O7 sub", "#40 = [#40 + 1]", "O7 endsub" }, 0, 3 },
    };
    for (const LoopCase& c : cases)
    {
        auto run = RunLines(c.lines, c.limit);
        EXPECT_EQ(run->rc, -1) << c.name << ": " << run->Error();
        EXPECT_EQ(Param(*run, 10), c.passes) << c.name;
    }
}

// A continue or break inside an if leaves that if open; the next pass must
// still be able to open it again.
TEST(OWordExec, ContinueInsideAnIfWorksOnEveryPass)
{
    auto inWhile = RunLines({ "O1 while [#10 lt 5]", "#10 = [#10 + 1]", "O2 if [#10 mod 2 eq 0]", "O1 continue",
                              "O2 endif", "#11 = [#11 + 1]", "O1 endwhile", "M30" });
    EXPECT_EQ(inWhile->rc, -1) << inWhile->Error();
    EXPECT_EQ(Param(*inWhile, 10), 5);
    EXPECT_EQ(Param(*inWhile, 11), 3);

    auto inDo = RunLines({ "O1 do", "#10 = [#10 + 1]", "O2 if [#10 lt 3]", "O3 if [1]", "O1 continue", "O3 endif",
                           "O2 endif", "#11 = [#11 + 1]", "O1 while [#10 lt 5]", "M30" });
    EXPECT_EQ(inDo->rc, -1) << inDo->Error();
    EXPECT_EQ(Param(*inDo, 10), 5);
    EXPECT_EQ(Param(*inDo, 11), 3);
    // Every block is closed again.
    EXPECT_EQ(inDo->interp->state.oword.blockDepth, 0);
}

// Blocks belong to the call level that opened them: a recursive call opens
// its own, and a return from inside one closes it.
TEST(OWordExec, RecursionWithBlocksAndReturnsFromInsideThem)
{
    auto run = RunLines({ "O<fact> sub", "O1 if [#1 gt 1]", "O<fact> call [#1 - 1]", "#2 = [#1 * #0]", "O1 else",
                          "O<fact> return [1]", "O1 endif", "O<fact> endsub [#2]", "O<fact> call [5]", "#10 = #0",
                          "O<fact> call [4]", "#11 = #0", "M30" });
    EXPECT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(Param(*run, 10), 120);
    EXPECT_EQ(Param(*run, 11), 24);
    EXPECT_EQ(run->interp->state.oword.blockDepth, 0);
    EXPECT_EQ(run->interp->state.currentLevel, 0);
}

TEST(OWordExec, AHundredNestedCallsAndNoMore)
{
    const std::vector<const char*> deep = { "O<deep> sub", "#40 = [#40 + 1]", "O2 if [#40 lt #1]", "O<deep> call [#1]",
                                            "O2 endif", "O<deep> endsub" };
    std::vector<const char*> hundred = deep;
    hundred.insert(hundred.end(), { "O<deep> call [100]", "M30" });
    auto run = RunLines(hundred);
    EXPECT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(Param(*run, 40), 100);

    std::vector<const char*> more = deep;
    more.insert(more.end(), { "O<deep> call [101]", "M30" });
    auto over = RunLines(more);
    EXPECT_EQ(over->rc, 1);
    EXPECT_EQ(over->Message(), "O-word 'call' has too many levels 'deep'");
    EXPECT_EQ(Param(*over, 40), 100);
}

TEST(OWordExec, CallsKeepTheCallersParametersAndHandBackAValue)
{
    auto run = RunLines({ "O<s> sub", "#1 = 99", "#31 = #2", "O<s> endsub [#3 * 2]", "#1 = 1", "#2 = 2", "#3 = 3",
                          "O<s> call [10] [20] [30]", "#10 = #0", "#11 = #<_returnvalue>", "O<s> call", "#12 = #0",
                          "O<t> call", "#13 = #0", "M30", "O<t> sub", "O<t> endsub" });
    EXPECT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(Param(*run, 1), 1);           // the caller's #1..#30 come back
    EXPECT_EQ(Param(*run, 2), 2);
    EXPECT_EQ(Param(*run, 31), 2);          // above #30 nothing is saved
    EXPECT_EQ(Param(*run, 10), 60);
    EXPECT_EQ(Param(*run, 11), 60);
    EXPECT_EQ(Param(*run, 12), 6);          // no arguments: the caller's values
    EXPECT_EQ(Param(*run, 13), 0);          // no value: 0
    EXPECT_TRUE(std::isnan(run->interp->state.oword.value));
}

// G65 hands its words over as #1..#26 whatever kind of subroutine P names.
TEST(OWordExec, G65ArgumentWordsBecomeNumberedParameters)
{
    for (const char* label : { "O4000", "O4000 sub" })
    {
        const bool sub = std::strstr(label, "sub") != nullptr;
        auto run = RunLines({ "G65 P4000 A1 B2 C3 I4 J5 K6 D7 E8 F9 H11 M13 Q17 R18 S19 T20 U21 V22 W23 X24 Y25 Z26",
                              "M30", label,
                              "#101=#1 #102=#2 #103=#3 #104=#4 #105=#5 #106=#6 #107=#7 #108=#8 #109=#9 #110=#10 "
                              "#111=#11 #112=#12 #113=#13 #117=#17 #118=#18 #119=#19 #120=#20 #121=#21",
                              "#122=#22 #123=#23 #124=#24 #125=#25 #126=#26",
                              sub ? "O4000 endsub" : "M99" });
        ASSERT_EQ(run->rc, -1) << label << ": " << run->Error();
        for (int p : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26 })
            EXPECT_EQ(Param(*run, 100 + p), p) << label << " #" << p;
        EXPECT_EQ(Param(*run, 110), 0) << label;     // no word is handed in #10 and #12
        EXPECT_EQ(Param(*run, 112), 0) << label;
    }
}

TEST(OWordExec, SubroutineFilesAreFoundInTheFoldersInListOrder)
{
    InterpTest::TempDir dir;
    const juce::File a = dir.File("a"), b = dir.File("b");
    a.createDirectory();
    b.createDirectory();
    a.getChildFile("both.sub").replaceWithText("O<both> sub\n#10 = 1\nO<both> endsub\n");
    b.getChildFile("both").replaceWithText("O<both> sub\n#10 = 2\nO<both> endsub\n");
    a.getChildFile("plain").replaceWithText("O<plain> sub\n#10 = 3\nO<plain> endsub\n");
    a.getChildFile("plain.sub").replaceWithText("O<plain> sub\n#10 = 4\nO<plain> endsub\n");
    b.getChildFile("dir").createDirectory();
    a.getChildFile("dir.sub").replaceWithText("");
    a.getChildFile("M7.gcode").replaceWithText("");

    auto run = ExecTest::Prepare({});
    Interpreter::LineExecCls& exec = run->interp->exec;
    // Lines are pushed at the head: the list is b, then a.
    run->interp->setup.AddSearchPaths((L"\n" + InterpTest::TempDir::Wide(a) + L"\n\n" + InterpTest::TempDir::Wide(b)).c_str());
    wchar_t path[4096];
    struct FindCase { const char* name; const wchar_t* extension; juce::File expected; } cases[] = {
        { "both", nullptr, b.getChildFile("both") },            // the first folder wins
        { "plain", nullptr, a.getChildFile("plain") },          // without ".sub" first
        { "dir", nullptr, a.getChildFile("dir.sub") },          // a folder is no file
        { "M7", L"gcode", a.getChildFile("M7.gcode") },
        { "M7", nullptr, juce::File() },
        { "none", nullptr, juce::File() },
    };
    for (const FindCase& c : cases)
    {
        const bool found = exec.Flow().FindSubFile(c.name, c.extension, path);
        EXPECT_EQ(found, c.expected != juce::File()) << c.name;
        EXPECT_EQ(std::wstring(path), found ? InterpTest::TempDir::Wide(c.expected) : std::wstring()) << c.name;
    }
}

TEST(OWordExec, ASubroutineFileRunsAsIfTheProgramDefinedIt)
{
    InterpTest::TempDir dir;
    dir.File("twice.sub").replaceWithText("(a file of its own)\nO<twice> sub\n#40 = [#40 + #1]\nG0 X#40\nO<twice> endsub [#40]");
    dir.File("open.sub").replaceWithText("O<open> sub\nG0 X1\n");
    auto run = ExecTest::Prepare({ "O<twice> call [2]", "O<twice> call [3]", "#21 = #0", "M30" });
    run->interp->setup.AddSearchPaths(InterpTest::TempDir::Wide(dir.File("")).c_str());
    run->rc = Interpreter::RunProgram(*run->interp);
    EXPECT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(Param(*run, 21), 5);
    const auto moves = run->Of(MotionCmd::MoveTraverse);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1]->line, 1);           // the main program's line
    const SubRecord* record = run->interp->state.oword.subs.Find("twice");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->loaded);

    // A file without its endsub ends in an error, not as if the program had ended.
    auto open = ExecTest::Prepare({ "O<open> call", "M30" });
    open->interp->setup.AddSearchPaths(InterpTest::TempDir::Wide(dir.File("")).c_str());
    open->rc = Interpreter::RunProgram(*open->interp);
    EXPECT_EQ(open->rc, 1);
    EXPECT_EQ(open->Message(), "Unexpected end of file");
}

// M99 P returns to the caller's line with that N; M98 Q starts at the
// subroutine's line with that N.
TEST(OWordExec, SequenceNumbersOfM98AndM99)
{
    auto run = RunLines({ "M98 P10 Q20", "M98 P30", "N1 #42 = 1", "N20 #43 = 1", "M30", "O10", "N10 #40 = 1",
                          "N20 #41 = 1", "M99", "O30", "M99 P20" });
    EXPECT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(Param(*run, 40), 0);
    EXPECT_EQ(Param(*run, 41), 1);
    EXPECT_EQ(Param(*run, 42), 0);
    EXPECT_EQ(Param(*run, 43), 1);
}
