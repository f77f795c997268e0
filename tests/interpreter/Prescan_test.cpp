// The subroutine pre-scan: a table of programs and the subroutine table each
// leaves, or the error that stops it.
#include "InterpTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

using Interpreter::InterpCls;
using Interpreter::LineListCls;

namespace
{
using Record = std::tuple<std::string, int, int>;     // name, line, kind

// Feeds small programs to PrescanLine until it stops, then checks the definitions collected in
// state.oword.subs, or the message the scan stopped with. Each table row is one program with its
// expected outcome, and Records turns the subroutine table into a sorted list that can be compared
// with the row. The remaining tests cover the full error text and trace, the same checks reached
// through CheckGCode, and how long the collected records live across ResetLevels and Init.
struct PrescanCase
{
    std::vector<const char*> program;
    // Line numbers count from 0. Kind is 1 for a name defined with sub and 2 for a bare O-number
    // such as O1234. Calls and control blocks leave no record.
    std::vector<Record> records;    // sorted by line
    // -1 when the scan reached its end, 1 when an error stopped it.
    int lastCode;                   // what PrescanLine returned last
    // Includes the line that stopped the scan: "G0 X1", "%", "O2 sub" gives 2, as the % ends it. A
    // block left open at the end of the program is only found there, so all lines are counted.
    int linesScanned;               // the main program's line counter afterwards
    const char* error;              // exact message, or null
};

// Sorting by line makes the result independent of the order in which the table hands out its
// records. No program here defines two names on one line, so ties do not arise.
std::vector<Record> Records(const SubTable& t)
{
    std::vector<Record> out;
    const void* pos = t.First();
    while (const SubRecord* r = t.Next(pos))
    {
        EXPECT_EQ(r->level, -1);
        out.emplace_back(r->Name(), r->line, r->kind);
    }
    std::sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return std::get<1>(a) < std::get<1>(b); });
    return out;
}
}

TEST(Prescan, ProgramsAndTheSubroutinesTheyDefine)
{
    // Only what the line buffer holds is scanned: a definition behind 600
    // blanks is cut off.
    static const std::string farOut = std::string(600, ' ') + "O9 sub";
    const PrescanCase cases[] = {
        { { "O100 sub", "G1 X1", "O100 endsub", "O<abc> sub", "O<abc> endsub [2]", "O100 call" },
          { { "100", 0, 1 }, { "abc", 3, 1 } }, -1, 6, nullptr },
        { { "", "  o<a b> SUB (comment)", "O<a b> endsub" }, { { "a b", 1, 1 } }, -1, 3, nullptr },
        { { "O1234", "G0 X0", "M30" }, { { "1234", 0, 2 } }, -1, 3, nullptr },
        { { "O1000;program", "O2000/" }, { { "1000", 0, 2 }, { "2000", 1, 2 } }, -1, 2, nullptr },
        { { "O1 call [1]", "O1 if [1]", "O1 endif", "O1 do", "O1 while [0]" }, {}, -1, 5, nullptr },
        { { "%", "O1 sub", "O1 endsub", "%", "O2 sub" }, { { "1", 1, 1 } }, -1, 4, nullptr },
        { { "G0 X1", "%", "O2 sub" }, {}, -1, 2, nullptr },
        { { "O<x#1> sub" }, { { "x3", 0, 1 } }, -1, 1, nullptr },
        { { "O100 sub", "O100 endsub", "o<100> SUB" }, { { "100", 0, 1 } }, 1, 3,
          "O-word with same name exists '100'" },
        { { "O7", "O7 sub" }, { { "7", 0, 2 } }, 1, 2, "O-word with same name exists '7'" },
        { { "G0 X1", "\x7f" "bad" }, {}, 1, 2, "Invalid character" },
        { { "O<a%> sub" }, {}, 1, 1, "Invalid string" },
        // Blanks before the first word, blank lines, and what follows them.
        { { " \tG0 X1", "\t O200 sub", "O200 endsub", "   " }, { { "200", 1, 1 } }, -1, 4, nullptr },
        { { "G0 X1", "   ", "  %", "O2 sub" }, {}, -1, 3, nullptr },
        { { "G0 X1", "  \x01" }, {}, 1, 2, "Invalid character" },
        { { "G0 X1", " \x7e" }, {}, 1, 2, "Invalid character" },
        { { farOut.c_str(), "O8 sub" }, { { "8", 1, 1 } }, -1, 2, nullptr },
        // Every control block is closed within the definition it opens in,
        // or the program is refused before it runs (a file cut short).
        { { "O1 while [1]", "G0 X1", "G0 X0" }, {}, 1, 3, "O-word 'while' '1' has no 'endwhile'" },
        { { "O1 if [1]", "G0 X1", "O1 else", "M30" }, {}, 1, 4, "O-word 'if' '1' has no 'endif'" },
        { { "O2 do", "G0 X1" }, {}, 1, 2, "O-word 'do' '2' has no closing 'while'" },
        { { "o<r> REPEAT [2]", "G0 X1" }, {}, 1, 2, "O-word 'repeat' 'r' has no 'endrepeat'" },
        { { "O1 if [1]", "O2 while [1]", "O1 endif", "O2 endwhile" }, {}, 1, 3,
          "O-word 'while' '2' has no 'endwhile'" },
        { { "O<s> sub", "O1 if [1]", "O<s> endsub", "O1 endif" }, { { "s", 0, 1 } }, 1, 3,
          "O-word 'if' '1' has no 'endif'" },
        { { "%", "O1 if [1]", "%", "O1 endif" }, {}, 1, 3, "O-word 'if' '1' has no 'endif'" },
        { { "O<s> sub", "O1 if [1]", "O1 endif", "O<s> endsub", "O1 while [1]", "O1 endwhile" }, { { "s", 0, 1 } },
          -1, 6, nullptr },
        { { "O1 do", "O2 if [1]", "O2 elseif [0]", "O2 endif", "O3 repeat [2]", "O3 endrepeat", "O1 while [1]" }, {},
          -1, 7, nullptr },
        // A closing line without its block, named as the executor names it,
        // before anything runs; an endsub without its sub is the executor's.
        { { "G0 X1", "O1 endif", "O2 endwhile" }, {}, 1, 2, "Unexpected O-word 'endif' without 'if' '#1'" },
        { { "O1 while [1]", "O2 endwhile", "O1 endwhile" }, {}, 1, 2,
          "Unexpected O-word 'endwhile' without 'while' '#2'" },
        { { "O<s> sub", "O1 repeat [2]", "O1 endrepeat", "O1 endrepeat", "O<s> endsub" }, { { "s", 0, 1 } }, 1, 4,
          "Unexpected O-word 'endrepeat' without 'repeat' 's#1'" },
        { { "O<s> endsub" }, {}, -1, 1, nullptr },
    };
    for (const PrescanCase& c : cases)
    {
        SCOPED_TRACE(c.program.front());
        LineListCls program;
        for (const char* l : c.program) program.AddLine(static_cast<int>(std::strlen(l)), l);
        program.BuildIndex();
        auto interp = std::make_unique<InterpCls>();
        InitCodeTables();
        interp->Init(&program, nullptr, nullptr);
        // Read by the row with O<x#1> sub, whose name becomes x3. It must be set before the scan
        // starts.
        interp->state.params[1] = 3;
        int rc;
        // 0 means there is more to scan, so the loop ends only on -1 or an error.
        while ((rc = interp->PrescanLine()) == 0) {}
        EXPECT_EQ(rc, c.lastCode);
        EXPECT_EQ(interp->state.levels[0].lineCounter, c.linesScanned);
        // Checked for failing programs too: definitions read before the error stay in the table,
        // and a refused duplicate leaves the first record as it was.
        EXPECT_EQ(Records(interp->state.oword.subs), c.records);
        EXPECT_EQ(InterpTest::Message(*interp), c.error != nullptr ? c.error : "");
    }
}

TEST(Prescan, AFailureNamesTheLineAndTheScanners)
{
    LineListCls program;
    for (const char* l : { "O5 sub", "O5 endsub", "O5 sub" }) program.AddLine(static_cast<int>(std::strlen(l)), l);
    program.BuildIndex();
    auto interp = std::make_unique<InterpCls>();
    interp->Init(&program, nullptr, nullptr);
    int rc;
    while ((rc = interp->PrescanLine()) == 0) {}
    EXPECT_EQ(rc, 1);
    // The repeated name stands at index 2, but the text counts lines from 1 and so says 3,
    // followed by the source of that line.
    EXPECT_EQ(interp->GetErrorText(), "O-word with same name exists '5'\n\nLine (3):\nO5 sub");
    EXPECT_EQ(interp->error.TraceText(), "ReadSubs <- ScanSubs");
}

TEST(Prescan, ABlockLeftOpenNamesTheLineThatOpenedIt)
{
    InitCodeTables();
    EXPECT_EQ(Interpreter::CheckGCode(0, "G21\nO1 while [1]\nO2 if [1]\nG0 X1\nO2 endif\nG0 X0", nullptr, nullptr),
              "O-word 'while' '1' has no 'endwhile'\n\nLine (2):\nO1 while [1]");
    // The same program whole passes.
    EXPECT_EQ(Interpreter::CheckGCode(0, "G21\nO1 while [#1 lt 2]\n#1 = [#1 + 1]\nO1 endwhile\nM30", nullptr, nullptr), "");
}

TEST(Prescan, TheRecordsOutliveResetLevelsAndGoWithTheNextInit)
{
    LineListCls program;
    for (const char* l : { "O<s> sub", "O<s> endsub" }) program.AddLine(static_cast<int>(std::strlen(l)), l);
    program.BuildIndex();
    auto interp = std::make_unique<InterpCls>();
    interp->Init(&program, nullptr, nullptr);
    while (interp->PrescanLine() == 0) {}
    interp->ResetLevels();
    // Also proves that the scan stored something, so the count of 0 below is the work of Init.
    EXPECT_NE(interp->state.oword.subs.Find("s"), nullptr);
    // The interpreter is passed as its own third argument here, and even so the old records are
    // not carried over.
    interp->Init(&program, nullptr, interp.get());
    EXPECT_EQ(interp->state.oword.subs.Count(), 0);
}
