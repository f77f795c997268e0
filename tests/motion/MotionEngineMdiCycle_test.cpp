// A drilling cycle typed as MDI lines, one line a run, on the engine thread
// with the real interpreter and the recording controller: a later line of
// bare axis words repeats the cycle with the values it keeps, as the same
// lines in a program do, and G80 ends it.
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>
#include "EngineTestMachine.h"
#include "RunTraceCheck.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

struct Point
{
    double x = 0, y = 0, z = 0;
};

// Where the tool turned on Z (a hole's bottom, the top before a plunge),
// then where it came to rest: what a drilling pattern is made of, whatever
// the planner did between.
std::vector<Point> Turns(const std::string& pointsFile)
{
    std::vector<Point> points;
    for (const RunTraceCheck::Point& p : RunTraceCheck::ReadPoints(pointsFile))
        points.push_back({ p.p.v[0], p.p.v[1], p.p.v[2] });
    std::vector<Point> turns;
    int going = 0;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const double dz = points[i].z - points[i - 1].z;
        if (std::abs(dz) < 1e-9) continue;
        const int now = dz > 0 ? 1 : -1;
        if (going != 0 && now != going) turns.push_back(points[i - 1]);
        going = now;
    }
    if (!points.empty()) turns.push_back(points.back());
    return turns;
}

std::string Show(const std::vector<Point>& turns)
{
    std::ostringstream s;
    for (const Point& p : turns) s << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}

const std::vector<std::string> lines = {
    "G21 G90 G17 G94 G98 F600", "G0 X0 Y0 Z10", "G81 X1 Y1 Z-2 R2", "G91 X5", "G90 G80", "G0 X20", "X25",
};

std::vector<Point> ProgramTurns()
{
    SavedSettings saved;
    M m;
    m.OpenRecorder("program");
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    m.Load(text + "M2\n");
    EXPECT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    EXPECT_TRUE(m.WaitCompleted());
    EXPECT_TRUE(M::AlertsBeginWith(m.Alerts(), nullptr));
    ControllerStateInstance->Close();
    return Turns(m.Path("program.csv"));
}

// Before: the second line was refused with "Cycle is invalid without Z word"
// while the display showed G81 in force.
TEST(MotionEngineMdiCycle, ALaterLineRepeatsTheCycleAsInAProgram)
{
    const std::vector<Point> program = ProgramTurns();

    SavedSettings saved;
    M m;
    m.OpenRecorder("mdi");
    int completions = 0;
    for (const std::string& l : lines)
    {
        SCOPED_TRACE(l);
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
        ASSERT_TRUE(MotionEngineInstance->RunCode(l.c_str(), M::OnCompleted));
        ASSERT_TRUE(m.WaitCompleted(++completions));
        ASSERT_TRUE(M::AlertsBeginWith(m.Alerts(), nullptr));
        ModalState shown {};
        ASSERT_TRUE(MotionEngineInstance->GetModalState(shown));
        if (l == "G81 X1 Y1 Z-2 R2" || l == "G91 X5") EXPECT_EQ(shown.motionMode, 810);
        if (l == "G90 G80") EXPECT_EQ(shown.motionMode, 800);
    }
    ControllerStateInstance->Close();
    const std::vector<Point> mdi = Turns(m.Path("mdi.csv"));

    // G98 from Z10: the first hole returns to Z10. In G91 the hole is X5 on
    // from the first, the R level R above where the tool stands (Z12) and the
    // bottom Z below the R level (Z10). After G80 the moves drill nothing.
    const std::vector<Point> expected = { { 1, 1, 10 }, { 1, 1, -2 }, { 6, 1, 12 }, { 6, 1, 10 }, { 25, 1, 12 } };
    for (const auto* run : { &program, &mdi })
    {
        SCOPED_TRACE(run == &program ? "program" : "MDI lines");
        ASSERT_EQ(run->size(), expected.size()) << Show(*run);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR((*run)[i].x, expected[i].x, 1e-3) << Show(*run);
            EXPECT_NEAR((*run)[i].y, expected[i].y, 1e-3) << Show(*run);
            EXPECT_NEAR((*run)[i].z, expected[i].z, 1e-3) << Show(*run);
        }
    }
}

} // namespace
