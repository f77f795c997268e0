/*
 * Checks the code tables, the word check built on them, and the modal defaults. The index tables
 * turn a code into a row number, which the lookups use to find a definition. The word checks then
 * add each code's words to one WordClaims record per line, so that two codes wanting the same word
 * collide and a word wanted by no code is left over. InitCodeTables has to run before any lookup;
 * MakeInterp does that for the tests that need an interpreter.
 */
#include "InterpTestSupport.h"
#include "interpreter/state/InterpSettings.h"
#include "interpreter/state/ModalState.h"
#include "interpreter/reader/WordClaims.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

using InterpTest::MakeInterp;

TEST(GCodeTables, IndexTablesMapCodesToRows)
{
    InitCodeTables();
    ASSERT_NE(FindGCode(382), nullptr);
    // G codes are stored times ten, so 382 is G38.2, while M codes are stored as they are written.
    // An index entry of -1 means that the code has no row.
    EXPECT_EQ(GCodeDefinitionTable[GCodeIndexTable[382]].code, 382);
    EXPECT_EQ(GCodeDefinitionTable[GCodeIndexTable[385]].code, 385);
    EXPECT_EQ(GCodeIndexTable[386], -1);
    EXPECT_EQ(GCodeIndexTable[999], -1);
    EXPECT_EQ(MCodeDefinitionTable[MCodeIndexTable[30]].code, 30);
    EXPECT_EQ(MCodeIndexTable[31], -1);
    // A code without a row, even a negative one, gives a null pointer instead of a read outside
    // the table.
    EXPECT_EQ(FindGCode(-1), nullptr);
    EXPECT_EQ(FindMCode(100), nullptr);
    // Every row is reachable: no two rows share a code and none was left out.
    for (int r = 0; r < GCodeDefinitionCount; ++r) EXPECT_EQ(GCodeIndexTable[GCodeDefinitionTable[r].code], r);
    for (int r = 0; r < MCodeDefinitionCount; ++r) EXPECT_EQ(MCodeIndexTable[MCodeDefinitionTable[r].code], r);
    EXPECT_STREQ(GCodeDefinitionTable[GCodeDefinitionCount - 1].name, "Cycle Return - R Point");
    EXPECT_STREQ(MCodeDefinitionTable[MCodeDefinitionCount - 1].name, "Return From Subprogram");
}

namespace
{
// Runs the word check the executor makes over every code of a line; the
// message of the first failure, "unclaimed X" for a word no code uses, or "ok".
std::string CheckWords(Interpreter::InterpCls& interp, const char* line)
{
    // The cases share one interpreter, and an error keeps its first message, so an old failure
    // must be cleared before the next line is read.
    interp.ClearError();
    if (interp.ReadLine(line) != 0) return "read: " + InterpTest::Message(interp);
    // One claims record serves all codes of the line, G codes first and then M codes. With a
    // record per code, a shared word would go unnoticed.
    WordClaims claims;
    // Negative entries are empty slots of the block and are skipped.
    for (int g : interp.block.gCodes)
        if (g >= 0 && CheckGCodeWords(interp, g, claims) != 0) return InterpTest::Message(interp);
    for (int m : interp.block.mCodes)
        if (m >= 0 && CheckMCodeWords(interp, m, claims) != 0) return InterpTest::Message(interp);
    if (const char w = UnclaimedWord(interp.block, claims)) return std::string("unclaimed ") + w;
    return "ok";
}
}

TEST(GCodeTables, WordChecks)
{
    struct Case { const char* line; const char* expected; };
    // A clash over axis words is reported even when the line has none: "G0 G92" fails as a shared
    // word, while "G92" alone fails for its missing axis word. M17 and M18 differ from this, as
    // they clash only once a P is present.
    const Case cases[] = {
        { "G0 G92 X1", "Commands that use same words are not allowed" },
        { "G17 G90 G0 X1", "ok" },
        { "G4", "Command 'G4' without required 'P' word" },
        { "G4 P1", "ok" },
        { "G31", "Command 'G31' without required 'AXIS' word" },
        { "G38.2 F10", "Command 'G38.2' without required 'AXIS' word" },
        { "G38.2 Z-5", "ok" },
        { "G32 X1", "Command 'G32' without required 'F' word" },
        { "M66 H1", "Command 'M66' without required 'Q' word" },
        { "M101 P1 Q2", "ok" },
        { "G41 G96 D2 S200", "Commands that use same words are not allowed" },
        { "G1 X1 H2", "unclaimed H" },
        { "G1 X1 F100 S200 T3", "ok" },
        { "M17 M18", "ok" },
        { "M17 M18 P1", "Commands that use same words are not allowed" },
        { "G54.1 P3", "ok" },
        { "G65 P1 A2 M3", "ok" },
        { "G0 G92", "Commands that use same words are not allowed" },
        { "G92", "Command 'G92' without required 'AXIS' word" },
        { "G10 P1", "Command 'G10' without required 'L' word" },
        { "M61", "Command 'M61' without required 'Q' word" },
        { "M69 P1", "Command 'M69' without required 'Q' word" },
        { "M98 Q1", "Command 'M98' without required 'P' word" },
        { "M3 X1", "unclaimed X" },
    };
    auto interp = MakeInterp();
    for (const Case& c : cases) EXPECT_EQ(CheckWords(*interp, c.line), c.expected) << c.line;
}

TEST(GCodeTables, AUserMCodeClaimsPQRAgainAfterADefinedOne)
{
    // The line reader refuses M62 beside M101 before any word check; the word
    // check on its own still finds the shared P.
    auto interp = MakeInterp();
    ASSERT_EQ(interp->ReadLine("M62 P1 Q1"), 0);
    WordClaims claims;
    EXPECT_EQ(CheckMCodeWords(*interp, 62, claims), 0);
    EXPECT_NE(CheckMCodeWords(*interp, 101, claims), 0);
    EXPECT_EQ(InterpTest::Message(*interp), "Commands that use same words are not allowed");
    ASSERT_EQ(interp->ReadLine("M101 P1 Q2 R3"), 0);
    // The first record already holds the claims of M62, so M101 needs an empty one to pass.
    WordClaims fresh;
    EXPECT_EQ(CheckMCodeWords(*interp, 101, fresh), 0);
    EXPECT_EQ(UnclaimedWord(interp->block, fresh), 0);
}

TEST(GCodeTables, WordListsAndClaims)
{
    auto interp = MakeInterp();
    ASSERT_EQ(interp->ReadLine("N5 G1 X1 Y2 @3 I4 F5 S6 T7"), 0);
    char words[32];
    EXPECT_EQ(ListWords(interp->block, words), 8);
    // The letters come in a fixed order, not in that of the line: N is written first but listed
    // fifth. G is left out, which makes eight letters from nine words.
    EXPECT_STREQ(words, "XY@INFST");
    EXPECT_EQ(MissingWord(interp->block, "*"), 0);
    // The answer is the letter of the required word that the line lacks, or 0 when nothing is
    // missing.
    EXPECT_EQ(MissingWord(interp->block, "XQ"), 'Q');
    EXPECT_TRUE(HasWord(interp->block, 'N'));
    EXPECT_FALSE(HasWord(interp->block, 'G'));
    WordClaims claims;
    EXPECT_EQ(ClaimWords("XY1", claims), 0);
    // X and Y count on the same axis counter, and the character 1 goes to Other. In the next claim
    // Z is new but Y is already taken, so Y is returned.
    EXPECT_EQ(claims.counters[WordClaims::Axis], 2);
    EXPECT_EQ(claims.counters[WordClaims::Other], 1);
    EXPECT_EQ(ClaimWords("ZY", claims), 'Y');
}

TEST(ModalState, DefaultsComeFromTheSettings)
{
    InterpSettings s;
    s.units = 1;
    s.speedFeed = 1234;
    s.speedSpindle = 9000;
    // Only the entry at index 1 is set here, so a tolerance of 0.5 shows that Reset picked that
    // one.
    s.motionBlendTolerance[1] = 0.5;
    s.motionCAMTolerance = 0.02;
    ModalState m;
    m.Reset(s);
    EXPECT_EQ(m.units, 1);
    EXPECT_EQ(m.feedPerMinute, 1234);
    EXPECT_EQ(m.spindleRpm, 9000);
    EXPECT_EQ(m.blendTolerance, 0.5);
    EXPECT_EQ(m.camTolerance, 0.02);
    // The values from here on are not among those assigned to the settings above.
    EXPECT_EQ(m.motionMode, 800);
    EXPECT_EQ(m.coordSystem, 1);
    EXPECT_EQ(m.distanceModeIJK, 1);
    EXPECT_EQ(m.cycleReturnMode, 0);
    // NaN stands for no limit. It needs isnan, as NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(m.spindleCssLimit));
    EXPECT_EQ(m.scaleFactor.y, 1.0);
    EXPECT_EQ(m.home2.axis[8], 0.0);
}
