// Sequences around a hold, a stop and an error on the engine thread, with the
// real interpreter: what follows a pause and its resume, a pause or stop that
// comes while the controller dwells, and what a run that ends early leaves on.
#include <gtest/gtest.h>
#include <sstream>
#include "EngineTestMachine.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The X of the last point sent for program line `line` (as the recorder
// writes its rows: cycle,slot,line,X,...); NaN when none.
double LastXOfLine(const std::string& csv, int line)
{
    double x = std::nan("");
    std::istringstream in(csv);
    std::string row;
    std::getline(in, row);
    while (std::getline(in, row))
    {
        std::istringstream cells(row);
        std::string cycle, slot, l, xs;
        std::getline(cells, cycle, ',');
        std::getline(cells, slot, ',');
        std::getline(cells, l, ',');
        std::getline(cells, xs, ',');
        if (std::stoi(l) == line) x = std::stod(xs);
    }
    return x;
}

// Two dwells between three moves; a hold during the first move must leave
// every later record as it was: both dwells made, the middle move ending at X20.
TEST(MotionEngineHold, EveryRecordAfterAHoldAndItsResumeRuns)
{
    const char* program = "G21 G90\nG1 X10 F600\nG4 P8\nG1 X20\nG4 P6\nG1 X30\nM30\n";
    for (int64_t pauseAt : { 100, 500, 980 })
    {
        SCOPED_TRACE(pauseAt);
        M m;
        m.OpenRecorder();
        m.SetHook([pauseAt](int64_t c) { if (c == pauseAt) eng_SetCtrlPauseBegin(); });
        m.Load(program);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlPause; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(eng_SetCtrlPauseEnd());
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_TRUE(m.Alerts().empty());
        ControllerStateInstance->Close();
        const std::string calls = m.Read("run.calls");
        EXPECT_EQ(Count(calls, " Delay "), 2) << calls;
        EXPECT_EQ(Count(calls, " Begin "), 1) << "the run was restarted: " << calls;
        const std::string points = m.Read("run.csv");
        EXPECT_NEAR(LastXOfLine(points, 3), 20.0, 1e-9) << "the move to X20 after the first dwell";
        EXPECT_NEAR(LastXOfLine(points, 5), 30.0, 1e-9);
    }
}

}
