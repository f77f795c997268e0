// Jogs at a program pause on the engine thread with the real interpreter and
// the recording controller: the resume first takes the machine back to where
// the program paused (Z up to the higher height, the other axes, Z down), at
// the jog's speed, and the program then runs as written; a stop on the way
// back ends the run there and leaves nothing for the next.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include "EngineTestMachine.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

struct Row
{
    int line = 0;
    double x = 0, y = 0, z = 0;
};

std::vector<Row> Rows(const std::string& csv)
{
    std::vector<Row> rows;
    std::istringstream in(csv);
    std::string text;
    std::getline(in, text);
    while (std::getline(in, text))
    {
        Row r;
        if (std::sscanf(text.c_str(), "%*d,%*d,%d,%lf,%lf,%lf", &r.line, &r.x, &r.y, &r.z) == 4) rows.push_back(r);
    }
    return rows;
}

bool AtPause()
{
    return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause
        && eng_GetCtrl() == MotionCmd::CtrlPause && MotionEngineInstance->CanRunCode();
}

double MachineAxis(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }

// A jog at the pause (a step, or a continuous jog released once it has
// gone `distance`), waited for until the program stands at its pause again.
struct Jog
{
    int32_t bits;
    int axis;
    double distance;
    bool continuous;
};

void JogAtPause(const Jog& j, double speed)
{
    const double before = MachineAxis(j.axis);
    const double sign = (j.bits & 0x15555) != 0 ? -1.0 : 1.0;
    auto gone = [&] { return std::fabs(MachineAxis(j.axis) - before); };
    if (j.continuous)
    {
        ASSERT_TRUE(MotionEngineInstance->Jog(j.bits, speed));
        ASSERT_TRUE(M::WaitFor([&] { return gone() >= j.distance; }));
        ASSERT_TRUE(MotionEngineInstance->Jog(0, 0));
        ASSERT_TRUE(M::WaitFor([&] { return AtPause() && gone() >= j.distance; })) << "the jog did not end at a pause";
        return;
    }
    ASSERT_TRUE(MotionEngineInstance->JogStep(j.bits, j.distance, speed));
    ASSERT_TRUE(M::WaitFor([&] { return AtPause() && std::fabs(MachineAxis(j.axis) - (before + sign * j.distance)) < 1e-6; }))
        << "the step jog did not end at a pause";
    MotionEngineInstance->ClearJogStepHold();
}

// The way back after jogs that leave Z above and below where the program
// paused: Z never runs below the higher of the two heights while X or Y move,
// the legs run at the jog's speed, and the next program line cuts where the
// program says.
TEST(MotionEnginePauseReturn, TheResumeGoesBackZFirstAtTheJogSpeedAndTheProgramRunsAsWritten)
{
    struct Case
    {
        const char* name;
        Jog first, second;
    };
    const Case cases[] = {
        { "Z up, Y away", { 32, 2, 3.0, false }, { 8, 1, 4.0, true } },    // about X10 Y4 Z2
        { "Z down, X back", { 16, 2, 0.5, false }, { 1, 0, 2.0, false } },  // X8 Y0 Z-1.5
    };
    const double jogSpeed = 5.0;   // mm/s: 0.005 mm a cycle (the program feeds at 10)
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        M m;
        RecordingController* rec = m.OpenRecorder();
        m.Load("G21 G90\nG1 Z-1 F600\nG1 X10\nM0\nG1 X20\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor(AtPause));
        JogAtPause(k.first, jogSpeed);
        JogAtPause(k.second, jogSpeed);
        const double jx = MachineAxis(0), jy = MachineAxis(1), jz = MachineAxis(2);
        const size_t resumedAt = (size_t) rec->GetPoints();
        ASSERT_TRUE(eng_SetCtrlPauseEnd());
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
        ControllerStateInstance->Close();

        const std::vector<Row> rows = Rows(m.Read("run.csv"));
        ASSERT_GT(rows.size(), resumedAt + 10);
        const double high = std::max(jz, -1.0);
        auto at = [](const Row& r, double x, double y) { return std::fabs(r.x - x) < 1e-6 && std::fabs(r.y - y) < 1e-6; };
        std::vector<size_t> across;
        size_t programRows = 0;
        for (size_t i = resumedAt; i < rows.size(); ++i)
        {
            const Row& r = rows[i];
            if (r.line == 4)
            {
                ++programRows;
                EXPECT_NEAR(r.y, 0.0, 1e-6) << "G1 X20 runs off its line at row " << i;
                EXPECT_NEAR(r.z, -1.0, 1e-6) << "G1 X20 cuts at another depth at row " << i;
                continue;
            }
            EXPECT_EQ(r.line, -1) << "a program line ran before the machine was back, row " << i;
            if (!at(r, jx, jy) && !at(r, 10.0, 0.0))
            {
                EXPECT_NEAR(r.z, high, 1e-6) << "X or Y moved below the higher height at row " << i;
                across.push_back(i);
            }
        }
        EXPECT_GT(programRows, 100u);
        // Positions come back in whole motor steps: the speed is taken over
        // the middle half of the way across, where it cruises.
        ASSERT_GT(across.size(), 100u);
        const Row& a = rows[across[across.size() / 4]];
        const Row& b = rows[across[across.size() * 3 / 4]];
        const double cycles = (double) (across[across.size() * 3 / 4] - across[across.size() / 4]);
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y) / cycles, jogSpeed * 0.001, 3e-4)
            << "the way back does not run at the jog's speed";
        EXPECT_NEAR(rows.back().x, 20.0, 1e-6);
        EXPECT_NEAR(rows.back().y, 0.0, 1e-6);
        EXPECT_NEAR(rows.back().z, -1.0, 1e-6);
    }
}

// A stop on the way back ends the run where the machine stands: the program
// line after the pause never runs, and the next run starts from there with no
// way back of its own.
TEST(MotionEnginePauseReturn, AStopOnTheWayBackEndsTheRunThereAndLeavesNothingForTheNext)
{
    for (const bool hard : { false, true })
    {
        SCOPED_TRACE(hard ? "hard stop" : "soft stop");
        M m;
        m.OpenRecorder();
        m.Load("G21 G90\nG1 X10 F600\nM0\nG1 X30\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor(AtPause));
        JogAtPause({ 8, 1, 5.0, false }, 10.0);
        // Stopped 2 mm into the 5 mm back.
        m.SetHook([hard](int64_t) {
            if (MachineAxis(1) < 3.0 && eng_GetCtrl() == MotionCmd::CtrlNone)
                hard ? eng_SetCtrlStopHardBegin() : eng_SetCtrlStopSoftBegin();
        });
        ASSERT_TRUE(eng_SetCtrlPauseEnd());
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
        const double y = MachineAxis(1);
        EXPECT_NEAR(MachineAxis(0), 10.0, 1e-6) << "the program went on after the stop";
        EXPECT_GT(y, 0.5) << "the way back was not stopped";
        EXPECT_LT(y, 3.0);
        ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlNone; }, 2000));

        m.SetHook({});
        m.Load("G21 G90\nG1 X12 F600\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted(2));
        EXPECT_NEAR(MachineAxis(0), 12.0, 1e-6);
        EXPECT_NEAR(MachineAxis(1), y, 1e-6) << "the next run went back to the old pause";
    }
}

// What the operator runs at the pause itself runs where the jog left the
// machine, and only the resume of the program goes back: an MDI line after a
// jog moves from the jogged place, and a G88's pause, made for taking the
// tool out of the bore by hand, goes on from wherever the tool was left,
// never back down into the hole.
TEST(MotionEnginePauseReturn, TheOperatorsOwnCodeAtThePauseAndAG88RetractAreNotUndone)
{
    {
        SCOPED_TRACE("MDI after a jog");
        M m;
        RecordingController* rec = m.OpenRecorder();
        m.Load("G21 G90\nG1 X10 F600\nM0\nG1 X20\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor(AtPause));
        JogAtPause({ 8, 1, 3.0, false }, 10.0);
        ASSERT_TRUE(MotionEngineInstance->RunCode("G1 X12", nullptr));
        ASSERT_TRUE(M::WaitFor([] { return AtPause() && std::fabs(MachineAxis(0) - 12.0) < 1e-6; }));
        EXPECT_NEAR(MachineAxis(1), 3.0, 1e-6) << "the MDI line did not run from where the jog left the machine";
        const size_t resumedAt = (size_t) rec->GetPoints();
        ASSERT_TRUE(eng_SetCtrlPauseEnd());
        ASSERT_TRUE(m.WaitCompleted());
        ControllerStateInstance->Close();
        const std::vector<Row> rows = Rows(m.Read("run.csv"));
        size_t programRows = 0;
        for (size_t i = resumedAt; i < rows.size(); ++i)
            if (rows[i].line == 3)
            {
                ++programRows;
                EXPECT_NEAR(rows[i].y, 0.0, 1e-6) << "G1 X20 runs off its line at X " << rows[i].x;
            }
        EXPECT_GT(programRows, 100u);
        EXPECT_NEAR(rows.back().x, 20.0, 1e-6);
    }
    {
        SCOPED_TRACE("G88");
        M m;
        RecordingController* rec = m.OpenRecorder();
        m.Load("G21 G90\nG0 X5 Y5 Z5\nG98 G88 X5 Y5 Z-2 R1 F600\nG80\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor([] { return AtPause() && std::fabs(MachineAxis(2) + 2.0) < 1e-6; }));
        JogAtPause({ 32, 2, 2.0, false }, 10.0);
        const size_t resumedAt = (size_t) rec->GetPoints();
        ASSERT_TRUE(eng_SetCtrlPauseEnd());
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
        EXPECT_NEAR(MachineAxis(2), 5.0, 1e-6) << "the cycle did not end at its initial level";
        ControllerStateInstance->Close();
        const std::vector<Row> rows = Rows(m.Read("run.csv"));
        ASSERT_GT(rows.size(), resumedAt);
        for (size_t i = resumedAt; i < rows.size(); ++i)
            EXPECT_GE(rows[i].z, -1e-6) << "the tool went back into the bore at row " << i;
    }
}

} // namespace
