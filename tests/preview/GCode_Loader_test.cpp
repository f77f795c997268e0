#include "PreviewTestSupport.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/ports/ControllerStateView.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

using PreviewTest::PreviewFixture;

namespace
{
/// A loop that feeds `moves` points on one line (line 3), one per pass: X
/// counts 1..moves, Y zigzags so that no two moves line up (lined-up moves are
/// merged into one).
std::string LoopProgram(int moves, const std::string& after = "")
{
    return "#1=1\nF600\no100 while [#1 LE " + std::to_string(moves)
         + "]\nG1 X[#1] Y[#1 MOD 2]\n#1=[#1+1]\no100 endwhile\n" + after + "M2\n";
}
}

TEST_F(PreviewFixture, ProgramWithoutMotionLoadsEmpty)
{
    Build("(only a comment)\nG21\nM2\n");
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.GetVertexCount(), 0);
    EXPECT_FALSE(loader.newToolpath);
    EXPECT_TRUE(loader.toolpathCleared);
    for (const AxisVec& v : { loader.GetFileMin(), loader.GetFileMax(), loader.GetFeedMin(), loader.GetTraverseMax() })
        for (double a : v.axis) EXPECT_EQ(a, 0.0);
    // Start's own progress, then the run's.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{ "p100", "p100", "s4", "s0", "s4", "p0", "s1" }));
}

TEST_F(PreviewFixture, PathTotalsExtentsAndColours)
{
    SettingsDataInstance.displayAxisOrigin[0] = 100.0;
    // No F before the rapid: it still takes time, at the traverse speed.
    Build("G0 X-5\nG0 Y5\nG1 X5 Z-2 F600\nG1 Y-5 Z0\nM2\n");
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_NEAR(loader.GetTotalLength(), 5.0 + 2 * std::sqrt(104.0), 1e-9);
    const double rapid = SettingsDataInstance.speedTraverse / 60.0;
    EXPECT_NEAR(loader.GetTotalTime(), 5.0 / rapid + 2 * std::sqrt(104.0) / 10.0, 1e-9);
    // Extents in program coordinates, vertices with the display origin.
    EXPECT_EQ(loader.GetFileMin().X(), -5.0);
    EXPECT_EQ(loader.GetFileMax().X(), 5.0);
    EXPECT_EQ(loader.GetFeedMin().Z(), -2.0);
    EXPECT_EQ(loader.GetTraverseMax().Y(), 5.0);
    const juce::ScopedReadLock sl(loader.GetLock());
    ASSERT_EQ(loader.GetVertexCount(), 5);   // two rapids, start of the feed strip, two feeds
    EXPECT_EQ(loader.GetVertex(0)->x, 95.0f);
    EXPECT_EQ(loader.GetVertex(2)->x, 95.0f);
    EXPECT_EQ(loader.GetVertex(3)->x, 105.0f);
    EXPECT_EQ(loader.GetVertex(2)->length, loader.GetVertex(1)->length);
    // Traverse opaque in its colour (red, green, blue, alpha in memory
    // order); a feed at the bottom of the depth range at the minimum alpha,
    // at the top opaque.
    EXPECT_EQ(static_cast<uint32_t>(loader.GetVertex(0)->kind), 0xFF808000u);
    EXPECT_EQ(static_cast<uint32_t>(loader.GetVertex(3)->kind), 0x4CB3DEF5u);
    EXPECT_EQ(static_cast<uint32_t>(loader.GetVertex(4)->kind) >> 24, 255u);
}

// The program's clearance height before each point of the path, as a run
// from its line crosses at: the height of the program's last rapid across the
// work before it (a rise of Z alone out of the cut is no crossing; the
// crossing at Z20 is), without the display origin. A line's own rapid does
// not count for its own points.
TEST_F(PreviewFixture, TheClearanceBeforeEachPointIsTheHeightOfTheProgramsLastCrossing)
{
    SettingsDataInstance.displayAxisOrigin[2] = 100.0;
    Build("G0 X0 Y0 Z5\nG1 Z-1 F300\nG1 X60 F120\nG0 Z20\nG0 X0\nG0 Z2\nG1 Z-1\nM2\n");
    ASSERT_TRUE(loader.IsLoaded());
    const double none = AxisVec::Nan();
    const double byLine[] = { none, 5, 5, 5, 5, 20, 20 };
    const juce::ScopedReadLock sl(loader.GetLock());
    ASSERT_GT(loader.GetVertexCount(), 7);
    for (int i = 0; i < loader.GetVertexCount(); ++i)
    {
        const int line = loader.GetVertex(i)->line;
        ASSERT_GE(line, 0);
        ASSERT_LT(line, 7);
        const double got = loader.TraverseHeightBefore(i);
        if (std::isnan(byLine[line])) EXPECT_TRUE(std::isnan(got)) << "vertex " << i << ", line " << line;
        else EXPECT_EQ(got, byLine[line]) << "vertex " << i << ", line " << line;
    }
}

// Every vertex's colour follows its own kind and depth: kinds change at one
// depth and depths within one kind, so a colour carried over from the vertex
// before on either alone shows. Feeds from the bottom of the depth range
// (-2) to its top (0) at the minimum alpha, between and opaque; traverses
// opaque in their colour at any depth.
TEST_F(PreviewFixture, EveryVertexColouredByItsKindAndDepth)
{
    SettingsDataInstance.color3DAlpha = 0.5;
    Build("G0 X0 Y0 Z0\nG1 X1 Z-2 F600\nG1 X2\nG0 X3\nG1 X4\nG1 X5 Z-1\nG1 X7 Z0\nG0 Z5\nM2\n");
    ASSERT_TRUE(loader.IsLoaded());
    const bool traverseLine[] = { true, false, false, true, false, false, false, true };
    const uint32_t traverse = 0xFF808000u, feedRgb = 0xB3DEF5u;
    const juce::ScopedReadLock sl(loader.GetLock());
    // One per move, a strip start at each of the four kind changes.
    ASSERT_EQ(loader.GetVertexCount(), 12);
    for (int i = 0; i < loader.GetVertexCount(); ++i)
    {
        const PreviewVertex& v = *loader.GetVertex(i);
        ASSERT_TRUE(v.line >= 0 && v.line < 8) << i;
        uint32_t expected = traverse;
        if (!traverseLine[v.line])
        {
            ASSERT_TRUE(v.z == -2.0f || v.z == -1.0f || v.z == 0.0f) << i;
            expected = (v.z == -2.0f ? 127u : v.z == -1.0f ? 191u : 255u) << 24 | feedRgb;
        }
        EXPECT_EQ(static_cast<uint32_t>(v.kind), expected) << "vertex " << i << " line " << v.line;
    }
}

TEST_F(PreviewFixture, ErrorNamesTheLineAndKeepsTheProgramText)
{
    std::string text;
    for (int i = 1; i <= 11; ++i) text += "G1 X" + std::to_string(i) + " F100\n";
    text += "G1 X1 Q\n";
    Build(text);
    EXPECT_FALSE(loader.IsLoaded());
    const std::vector<std::string> m = log.Take();
    ASSERT_FALSE(m.empty());
    const std::string& last = m.back();
    ASSERT_EQ(last.rfind("s2:", 0), 0u) << last;
    EXPECT_NE(last.find("\n\nLine (12):\nG1 X1 Q"), std::string::npos) << last;
    // The text may exist nowhere else (editor, pipe, paste): it stays, and
    // the line list shows it with the row that failed.
    EXPECT_EQ(program.GetLineCount(), 12);
    EXPECT_TRUE(loader.HasFailed());
    EXPECT_EQ(loader.GetErrorRow(), 11);
    {
        const juce::ScopedReadLock sl(loader.GetLock());
        EXPECT_EQ(loader.GetVertexCount(), 0);
        EXPECT_TRUE(loader.toolpathCleared);
    }
    // A build that succeeds, or a clear, leaves no failure behind.
    Build("G1 X1 F100\n");
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_FALSE(loader.HasFailed());
    EXPECT_EQ(loader.GetErrorRow(), -1);
    Build("G1 X1 Q\n");
    EXPECT_EQ(loader.GetErrorRow(), 0);
    loader.Clear();
    EXPECT_FALSE(loader.HasFailed());
}

TEST_F(PreviewFixture, EmptyProgramIsAnError)
{
    Build("");
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(log.Take().back(), "s2:Program is empty");
    EXPECT_EQ(loader.GetErrorRow(), -1) << "no line to mark";
}

TEST_F(PreviewFixture, RangesOfRepeatedAndNonMotionLines)
{
    Build("#1=0\n"                           // 0: before any motion: nothing
          "F100\n"                           // 1
          "o100 while [#1 LT 2]\n"           // 2
          "G1 X[#1+1] Y[#1 MOD 2]\n"         // 3: one range per visit
          "G0 Z[#1+1]\n"                     // 4
          "#1=[#1+1]\n"                      // 5: the ranges of line 4
          "o100 endwhile\n"                  // 6
          "(after)\n"                        // 7
          "M2\n");
    ASSERT_TRUE(loader.IsLoaded());
    const struct { int line; const char* ranges; } cases[] = {
        { 0, "" }, { 1, "" }, { 2, "" }, { 3, "0+1 4+1" }, { 4, "2+1 6+1" }, { 5, "2+1 6+1" }, { 7, "2+1 6+1" },
    };
    for (const auto& c : cases) EXPECT_EQ(RangeText(c.line), c.ranges) << "line " << c.line;
}

TEST_F(PreviewFixture, ConsecutivePointsOfOneLineExtendOneRange)
{
    Build("G1 X1 F100\nG2 X3 I1\nG1 Y-1\nM2\n");
    ASSERT_TRUE(loader.IsLoaded());
    const juce::ScopedReadLock sl(loader.GetLock());
    const int end = loader.GetVertexCount() - 1;
    // Each strip starts with a vertex at the end of the line before, which
    // belongs to neither line's range.
    EXPECT_EQ(RangeText(0), "0+1");
    EXPECT_EQ(RangeText(1), "2+" + std::to_string(end - 3));
    EXPECT_EQ(RangeText(2), std::to_string(end) + "+1");
    EXPECT_EQ(loader.GetVertex(1)->x, 1.0f);
    EXPECT_EQ(loader.GetVertex(end - 1)->x, 3.0f);
}

// The same lines of a loop body at many passes: a comment line after them
// holds at most two ranges, however many passes there were.
TEST_F(PreviewFixture, NonMotionLinesDoNotCopyLongRangeLists)
{
    SettingsDataInstance.displayLoopLimit = 0;
    Build("#1=0\no100 while [#1 LT 1000]\nG1 X[#1 MOD 2] Y[#1] F100\nG0 Z[#1 MOD 3]\n(c)\n#1=[#1+1]\no100 endwhile\nM2\n");
    ASSERT_TRUE(loader.IsLoaded());
    int n = 0;
    for (const LineVertexRange* r = Ranges(2); r != nullptr; r = r->next) ++n;
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(RangeText(4), "2+1 6+1");
}

TEST_F(PreviewFixture, LineLimitStopsTheBuildAndShowsWhatItBuilt)
{
    SettingsDataInstance.displayLineLimit = 3;
    Build("G1 X1 Y1 F100\nG1 X2 Y0\nG1 X3 Y1\n(c)\nG1 X4 Y0\nG1 X5 Y1\nM2\n");
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.GetLimitLine(), 3);
    EXPECT_EQ(loader.GetProcessedLines(), 3);
    const std::vector<std::string> m = log.Take();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().rfind("s1:The preview stopped at line 4", 0), 0u) << m.back();
    EXPECT_EQ(RangeText(2), "2+1");
    EXPECT_EQ(RangeText(3), "");   // at and after the limit line: nothing
    EXPECT_EQ(RangeText(5), "");
    const juce::ScopedReadLock sl(loader.GetLock());
    EXPECT_EQ(loader.GetVertexCount(), 3);
}

// A "%" ends the program unless it is its first line: a line added above the
// opening "%" leaves every line after it unrun, and the build says where and
// how many. A "%" at the top and the bottom, or one followed only by blank
// lines, ends the program whole and says nothing.
TEST_F(PreviewFixture, APercentThatEndsTheProgramEarlyIsSaidWithTheLinesLeft)
{
    const std::string body = "G0 X1 Y1\nG1 X5 F100\nM30\n%\n";
    const struct { std::string text; const char* note; bool drawn; } cases[] = {
        { "(EDITED)\n%\n" + body, "The program ends at line 2; the 4 lines after it are not run: a \"%\" ends the program "
                                   "unless it is the program's first line.", false },
        { "G0 X1\n%\nG1 X5 F100\n", "The program ends at line 2; the 1 line after it is not run: a \"%\" ends the program "
                                   "unless it is the program's first line.", true },
        { "%\n" + body, "", true },
        { "\n  \n%\n" + body + "\n \t\r\n", "", true },
        { "G0 X1\n%\n\n  \n", "", true },
        { "G0 X1\nM2\nG0 X5\n", "", true },
    };
    for (const auto& c : cases)
    {
        Build(c.text);
        ASSERT_TRUE(loader.IsLoaded()) << c.text;
        EXPECT_EQ(loader.GetEndNote(), c.note) << c.text;
        EXPECT_EQ(loader.GetVertexCount() > 0, c.drawn) << c.text;
    }
    loader.Clear();
    EXPECT_EQ(loader.GetEndNote(), "");
}

TEST_F(PreviewFixture, FullChunkThenOneMorePointOfTheSameKind)
{
    SettingsDataInstance.displayLoopLimit = 0;
    Build(LoopProgram(PreviewVertexStore::chunkSize + 1));
    ASSERT_TRUE(loader.IsLoaded());
    const juce::ScopedReadLock sl(loader.GetLock());
    ASSERT_EQ(loader.GetChunkCount(), 2);
    int n0 = 0, n1 = 0;
    const PreviewVertex* c0 = loader.GetChunk(0, n0);
    const PreviewVertex* c1 = loader.GetChunk(1, n1);
    EXPECT_EQ(n0, PreviewVertexStore::chunkSize);
    EXPECT_EQ(n1, 2);
    EXPECT_EQ(c1[0].x, c0[n0 - 1].x);   // the next strip starts where the last one ended
    EXPECT_EQ(c1[1].x, static_cast<float>(PreviewVertexStore::chunkSize + 1));
    EXPECT_EQ(RangeText(3), "0+" + std::to_string(PreviewVertexStore::chunkSize + 2));
}

TEST_F(PreviewFixture, KindChangeOnTheLastSlotOfAChunk)
{
    SettingsDataInstance.displayLoopLimit = 0;
    Build(LoopProgram(PreviewVertexStore::chunkSize - 1, "G0 X-5\n"));
    ASSERT_TRUE(loader.IsLoaded());
    const juce::ScopedReadLock sl(loader.GetLock());
    int n0 = 0, n1 = 0;
    const PreviewVertex* c0 = loader.GetChunk(0, n0);
    const PreviewVertex* c1 = loader.GetChunk(1, n1);
    ASSERT_EQ(n0, PreviewVertexStore::chunkSize);
    ASSERT_EQ(n1, 2);
    const float lastFeed = static_cast<float>(PreviewVertexStore::chunkSize - 1);
    EXPECT_EQ(c0[n0 - 1].x, lastFeed);   // copy of the previous point
    EXPECT_EQ(c0[n0 - 1].line, 3);
    EXPECT_EQ(c1[0].x, lastFeed);        // start of the traverse strip
    EXPECT_EQ(c1[0].line, 6);
    EXPECT_EQ(c1[1].x, -5.0f);
    EXPECT_EQ(RangeText(6), std::to_string(PreviewVertexStore::chunkSize + 1) + "+1");
}

TEST_F(PreviewFixture, FindVertexByLength)
{
    Build("G1 X1 F100\nY1\nX2\nY2\nM2\n");   // lengths 0, 1, 2, 3
    const juce::ScopedReadLock sl(loader.GetLock());
    const struct { float x; int vertex; } cases[] = {
        { -1.0f, 0 }, { 0.0f, 0 }, { 0.5f, 1 }, { 1.0f, 2 }, { 2.5f, 3 }, { 3.0f, 3 }, { 99.0f, 3 },
    };
    for (const auto& c : cases) EXPECT_EQ(loader.FindVertexByLength(c.x), c.vertex) << c.x;
}

TEST_F(PreviewFixture, FindVertexByLengthPastTheEndOfAFullLastChunk)
{
    SettingsDataInstance.displayLoopLimit = 0;
    Build(LoopProgram(PreviewVertexStore::chunkSize));
    const juce::ScopedReadLock sl(loader.GetLock());
    ASSERT_EQ(loader.GetVertexCount(), PreviewVertexStore::chunkSize);
    EXPECT_EQ(loader.FindVertexByLength(1e9f), PreviewVertexStore::chunkSize - 1);
    EXPECT_EQ(loader.FindVertexByLength(0.0f), 0);
    EXPECT_EQ(loader.FindVertexByLength(100.5f * std::sqrt(2.0f)), 101);
}

TEST_F(PreviewFixture, ReloadWithoutAPreviewDoesNothing)
{
    Load("G1 X1 F100\n");
    log.Take();
    loader.Reload();
    EXPECT_FALSE(loader.IsRunning());
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PreviewFixture, CancelEndsWithAbort)
{
    SettingsDataInstance.displayLoopLimit = 0;
    Load(LoopProgram(50000000));
    log.Take();
    loader.Start();
    while (loader.GetProcessedLines() < 1000) std::this_thread::yield();
    EXPECT_TRUE(loader.Cancel());
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_FALSE(loader.HasFailed()) << "a cancelled build is no error";
    EXPECT_EQ(log.Take().back(), "s3");
    EXPECT_EQ(program.GetLineCount(), 7);
}

// A build stopped because its program is replaced (a new program, a close)
// ends with a refresh, not with the "Abort!" alert: nobody asked for it, and
// the alert would hold up a client's next line until someone clicks it away.
TEST_F(PreviewFixture, ABuildStoppedForANewProgramEndsWithoutAbort)
{
    SettingsDataInstance.displayLoopLimit = 0;
    const auto startLong = [&] {
        Load(LoopProgram(50000000));
        loader.Start();
        while (loader.GetProcessedLines() < 1000) std::this_thread::yield();
    };
    startLong();
    log.Take();
    loader.Start();   // what loading the next program does
    loader.Cancel();  // only the new build is aborted
    const std::vector<std::string> messages = log.Take();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "s3"), 1);
    EXPECT_EQ(messages.back(), "s3");

    startLong();
    log.Take();
    loader.Clear();   // File › Close
    for (const std::string& m : log.Take()) EXPECT_NE(m, "s3");
    EXPECT_FALSE(loader.IsLoaded());

    startLong();
    log.Take();
    EXPECT_TRUE(loader.CancelForNewProgram());
    EXPECT_EQ(log.Take().back(), "s0");
    EXPECT_EQ(program.GetLineCount(), 7) << "the program text stays";
}

// Readers on other threads (the renderer, the line list) see either no path
// or a complete one while builds are restarted and cleared under them.
TEST_F(PreviewFixture, RestartsNeverExposeAHalfBuiltPath)
{
    SettingsDataInstance.displayLoopLimit = 0;
    const int moves = 3 * PreviewVertexStore::chunkSize;
    Load(LoopProgram(moves));
    std::atomic<bool> stop{ false };
    std::atomic<int> torn{ 0 }, complete{ 0 };
    std::thread reader([&] {
        while (!stop)
        {
            const juce::ScopedReadLock sl(loader.GetLock());
            const int n = loader.GetVertexCount();
            if (n == 0) continue;
            // A complete path ends at the last move; every vertex is there.
            const PreviewVertex* last = loader.GetVertex(n - 1);
            if (n < moves || last == nullptr || last->x != static_cast<float>(moves)) ++torn;
            else ++complete;
        }
    });
    for (int round = 0; round < 12; ++round)
    {
        loader.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 7));
        if (round % 3 == 2) loader.Clear();
        if (round % 4 == 3)
        {
            ASSERT_TRUE(loader.waitForThreadToExit(60000));
        }
    }
    loader.Start();
    ASSERT_TRUE(loader.waitForThreadToExit(60000));
    for (int i = 0; i < 5000 && complete == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(complete, 0);
    EXPECT_TRUE(loader.IsLoaded());
}

// A program large enough for the memory of its path to be faulted in ahead,
// built twice: the second build writes into the first one's memory and must
// give the same path, colours and ranges.
TEST_F(PreviewFixture, ARebuiltLargeProgramGivesTheSamePath)
{
    std::string text = "G21 G90 F900\nG0 Z1\nG1 Z-1\n";
    for (int i = 0; text.size() < (size_t(3) << 19); ++i)
    {
        text += "G1 X" + std::to_string(i % 1000) + " Y" + std::to_string((i * 7) % 13) + "\n";
        if (i % 40 == 0) text += "G0 Z2\nG1 Z-" + std::to_string(1 + i % 3) + "\n(note)\n";
    }
    text += "M2\n";
    Build(text);
    ASSERT_TRUE(loader.IsLoaded());
    std::vector<PreviewVertex> first;
    {
        const juce::ScopedReadLock sl(loader.GetLock());
        for (int i = 0; i < loader.GetVertexCount(); ++i) first.push_back(*loader.GetVertex(i));
    }
    ASSERT_GT(first.size(), size_t(3 * PreviewVertexStore::chunkSize));
    std::vector<std::string> ranges;
    for (int line = 0; line < program.GetLineCount(); ++line) ranges.push_back(RangeText(line));

    loader.Start();
    ASSERT_TRUE(loader.waitForThreadToExit(60000));
    ASSERT_TRUE(loader.IsLoaded());
    const juce::ScopedReadLock sl(loader.GetLock());
    ASSERT_EQ(static_cast<size_t>(loader.GetVertexCount()), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(std::memcmp(loader.GetVertex(static_cast<int>(i)), &first[i], sizeof(PreviewVertex)), 0) << i;
    for (int line = 0; line < program.GetLineCount(); ++line)
        ASSERT_EQ(RangeText(line), ranges[static_cast<size_t>(line)]) << line;
}


namespace
{
// A controller that reports the machine standing at one place.
struct StandingMachine final : ControllerStateView
{
    AxisVec at;
    StandingMachine() { at.SetZero(); }
    AxisVec GetAxes(Axes which) const override
    {
        AxisVec v;
        if (which == Axes::Machine) return at;
        return v.SetZero();
    }
    double GetNumber(Number) const override { return 0.0; }
    uint32_t GetWord(Word w) const override { return w == Word::IsValid ? 1u : 0u; }
};

struct InstalledMachine
{
    StandingMachine machine;
    InstalledMachine() { ControllerStateViewInstance = &machine; }
    ~InstalledMachine() { ControllerStateViewInstance = nullptr; }
    void MoveTo(double x, double y) { machine.at.X() = x; machine.at.Y() = y; }
};
}

// A program that crosses before it names a height: its clearance is the
// height it goes down to at rapid (Z5), wherever the machine stood when the
// path was drawn. Before, the crossing from where the machine stood counted:
// the same line had a clearance of 10, 8 or 5.
TEST_F(PreviewFixture, TheClearanceIsTheProgramsWhereverTheMachineStoodWhenDrawn)
{
    InstalledMachine installed;
    const std::string program = "G21 G90\nG0 X0 Y0\nG0 Z5\nG1 Z-1 F300\nG1 X40 F600\nG0 Z20\nM2\n";
    for (const double z : { 10.0, 8.0, 5.0, 0.0 })
    {
        SCOPED_TRACE(z);
        installed.machine.at.Z() = z;
        Build(program);
        ASSERT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
        const juce::ScopedReadLock sl(loader.GetLock());
        for (const int row : { 3, 4 })
        {
            const LineVertexRange* r = Ranges(row);
            ASSERT_NE(r, nullptr) << row;
            EXPECT_EQ(loader.TraverseHeightBefore(r->firstVertex), 5.0) << "row " << row;
        }
    }
}

// A program that begins with an arc begins it where the machine stands, as
// the run will: valid from there and drawn from there, refused where it is
// not valid.
TEST_F(PreviewFixture, AFirstArcIsCheckedAndDrawnFromWhereTheMachineStands)
{
    InstalledMachine installed;
    const std::string fromThirty = "G21 G90\nG2 X50 Y10 I10 J0\nM2\n";
    const std::string fromOrigin = "G21 G90\nG2 X20 Y0 I10 J0\nM2\n";
    installed.MoveTo(30.0, 10.0);
    Build(fromThirty);
    ASSERT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
    {
        const juce::ScopedReadLock sl(loader.GetLock());
        ASSERT_GT(loader.GetVertexCount(), 2);
        const PreviewVertex* first = loader.GetVertex(0);
        const PreviewVertex* last = loader.GetVertex(loader.GetVertexCount() - 1);
        EXPECT_NEAR(first->x, 30.0, 1e-4);
        EXPECT_NEAR(first->y, 10.0, 1e-4);
        EXPECT_NEAR(last->x, 50.0, 1e-4);
        EXPECT_NEAR(last->y, 10.0, 1e-4);
        // The arc bulges to one side of its chord: it is an arc about (40, 10).
        for (int i = 0; i < loader.GetVertexCount(); ++i)
        {
            const PreviewVertex* v = loader.GetVertex(i);
            EXPECT_NEAR(std::hypot(v->x - 40.0, v->y - 10.0), 10.0, 0.2) << i;
        }
    }
    Build(fromOrigin);
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_TRUE(loader.HasFailed());
    EXPECT_NE(loader.GetErrorText().indexOf("Line (2):"), -1) << loader.GetErrorText();
    EXPECT_EQ(loader.GetErrorRow(), 1);
}

// The check follows the machine: once it rests somewhere else a program that
// begins with an arc is built again from there; a program that begins with
// any other move is left alone, and a machine still moving starts nothing.
TEST_F(PreviewFixture, AProgramThatBeginsWithAnArcIsCheckedAgainWhereTheMachineComesToRest)
{
    InstalledMachine installed;
    installed.MoveTo(30.0, 10.0);
    Build("G21 G90\nG2 X20 Y0 I10 J0\nM2\n");
    ASSERT_TRUE(loader.HasFailed());

    const auto followAndWait = [&] {
        loader.FollowMachine();
        if (loader.IsRunning()) EXPECT_TRUE(loader.waitForThreadToExit(60000));
    };
    installed.MoveTo(0.0, 0.0);
    log.Take();
    loader.FollowMachine();     // first reading there: the machine may still be moving
    EXPECT_FALSE(loader.IsRunning());
    EXPECT_TRUE(log.Take().empty());
    followAndWait();            // at rest
    EXPECT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
    EXPECT_FALSE(loader.HasFailed());
    log.Take();
    followAndWait();            // still there: nothing to do
    EXPECT_TRUE(log.Take().empty());

    // Back where the arc is not valid: refused again.
    installed.MoveTo(30.0, 10.0);
    followAndWait();
    followAndWait();
    EXPECT_TRUE(loader.HasFailed());

    // A program whose first move is a line is not rebuilt for a move.
    Build("G21 G90\nG0 X0 Y0\nG2 X20 Y0 I10 J0\nM2\n");
    ASSERT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
    installed.MoveTo(5.0, 5.0);
    log.Take();
    followAndWait();
    followAndWait();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(loader.IsLoaded());
}

// A block left open is an error of the build, named at the line that opened
// it: nothing of the program is drawn as if it were whole.
TEST_F(PreviewFixture, AnOWordBlockLeftOpenFailsTheBuild)
{
    Build("G21 G90\no1 while [1]\nG0 X1\nG0 X0\n");
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_TRUE(loader.HasFailed());
    EXPECT_EQ(loader.GetErrorRow(), 1);
    EXPECT_EQ(loader.GetErrorText(), "O-word 'while' '1' has no 'endwhile'\n\nLine (2):\no1 while [1]");
}

// The feed at which the program goes into the work by each line, as a move
// to the line's end comes down at: the feed of its last plunge (a feed move
// of Z alone down) up to that line, the line's own plunge included; before
// the first plunge the feed in force. Lines whose moves wait to be merged
// with the next line get theirs all the same.
TEST_F(PreviewFixture, ThePlungeFeedByEachLineIsTheProgramsLastPlungeUpToIt)
{
    Build("G21 G90 F1000\n"     // 0
          "G0 X0 Y0 Z5\n"       // 1
          "G1 Z-1 F300\n"       // 2
          "G1 X60 F120\n"       // 3
          "G1 Y40\n"            // 4
          "G1 Z-3\n"            // 5: a plunge at the feed in force, 120
          "G0 Z5\n"             // 6
          "G0 X10\n"            // 7
          "G1 Z-2 F150\n"       // 8
          "G1 X20 F600\n"       // 9
          "G1 X30 Z-4\n"        // 10: down, but not Z alone
          "M2\n");
    ASSERT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
    const double byRow[] = { 1000, 300, 300, 300, 120, 120, 120, 150, 150, 150 };
    const juce::ScopedReadLock sl(loader.GetLock());
    for (int row = 1; row <= 10; ++row)
    {
        const LineVertexRange* r = Ranges(row);
        ASSERT_NE(r, nullptr) << row;
        ASSERT_EQ(r->next, nullptr) << row;
        EXPECT_EQ(loader.PlungeFeedAt(r->firstVertex + r->vertexCount - 1), byRow[row - 1]) << "row " << row;
    }
    EXPECT_TRUE(std::isnan(loader.PlungeFeedAt(-1)));
}

namespace
{
// The machine's interpreter, as start-up installs it, for one test.
struct InstalledInterpreter
{
    Interpreter::InterpCls interp;
    Interpreter::InterpCls* saved = Interpreter::InterpreterInstance;
    InstalledInterpreter()
    {
        interp.Init(nullptr, nullptr, nullptr);
        Interpreter::InterpreterInstance = &interp;
    }
    ~InstalledInterpreter() { Interpreter::InterpreterInstance = saved; }
};
}

// The preview's points are machine positions: built with one work offset,
// it shows where the program goes under that one. Once the offsets, a table
// or the transformation change on the machine's interpreter, the preview
// says so and is built again, for the same program (its list keeps what was
// marked in it), and then shows where the program goes now; with the
// settings' reload after scripts off it waits until a command asks for it.
TEST_F(PreviewFixture, APreviewBuiltWithOtherOffsetsIsBuiltAgainForTheSameProgram)
{
    using P = GCode_Loader::Placement;
    InstalledInterpreter machine;
    Build("G21 G90\nG0 X10 Y0 Z5\nM2\n");
    ASSERT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
    const uint32_t program = loader.GetProgramSerial();
    const auto lastX = [this] {
        const juce::ScopedReadLock sl(loader.GetLock());
        return loader.GetVertex(loader.GetVertexCount() - 1)->x;
    };
    const auto follow = [this] {
        loader.FollowOffsets();
        const bool started = loader.IsRunning();
        if (started) EXPECT_TRUE(loader.waitForThreadToExit(60000));
        return started;
    };
    EXPECT_EQ(lastX(), 10.0f);
    EXPECT_EQ(loader.CheckPlacement(false), P::Current);
    EXPECT_FALSE(follow()) << "nothing changed";

    ModalState& m = machine.interp.state.modal;
    m.workOffset.X() = 5.0;   // as G92 leaves it
    EXPECT_EQ(loader.CheckPlacement(false), P::Changed);
    EXPECT_FALSE(loader.IsRunning());
    loader.NoteOffsetsMayHaveChanged();
    EXPECT_TRUE(follow());
    ASSERT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
    EXPECT_EQ(lastX(), 15.0f);
    EXPECT_EQ(loader.CheckPlacement(false), P::Current);
    EXPECT_EQ(loader.GetProgramSerial(), program);

    // Each of these places a program elsewhere, or may: a system it selects,
    // a tool it calls for, the transformation; -0 and NaN payloads do not.
    const std::function<void()> changes[] = {
        [&] { machine.interp.setup.coordSystems.GetEntry(2)->offset.Y() = 3.0; },
        [&] { machine.interp.setup.tools.GetEntry(4)->offset.Z() = 12.0; },
        [&] { m.toolOffset.Z() = 7.0; },
        [&] { EXPECT_TRUE(machine.interp.transform.Shift(1.0, 0.0, 0.0)); },
    };
    for (const auto& change : changes)
    {
        change();
        loader.NoteOffsetsMayHaveChanged();
        EXPECT_TRUE(follow());
        EXPECT_EQ(loader.CheckPlacement(false), P::Current);
    }
    EXPECT_EQ(lastX(), 16.0f);
    m.workOffset.Y() = -0.0;
    m.coordSystemRotation = -0.0;
    loader.NoteOffsetsMayHaveChanged();
    EXPECT_FALSE(follow());

    SettingsDataInstance.displayAutoReload2 = 0;
    m.workOffset.X() = 0.0;
    loader.NoteOffsetsMayHaveChanged();
    EXPECT_FALSE(follow());
    log.Take();
    EXPECT_EQ(loader.CheckPlacement(true), P::Changed);
    ASSERT_TRUE(loader.waitForThreadToExit(60000));
    EXPECT_EQ(log.Take().back(), "s1") << "not built again";
    EXPECT_EQ(lastX(), 11.0f);
    EXPECT_EQ(loader.CheckPlacement(false), P::Current);
    EXPECT_EQ(loader.GetProgramSerial(), program);

    Build("G21 G90\nG0 X1\nM2\n");
    EXPECT_NE(loader.GetProgramSerial(), program) << "another program";
}
