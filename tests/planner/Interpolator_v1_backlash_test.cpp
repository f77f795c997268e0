// The backlash play follows the direction of travel and stays between 0 and
// the axis's backlash.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
TEST(PlannerBacklashPlay, FollowsTheDirectionOfTravel)
{
    Limits(0, 100, 1000, 100);
    Settings().motorBacklashType = 2;
    Settings().motorBacklash[0] = 0.05;
    PlannerRing ring(64, &Settings());
    Interpolator_v1 planner(&ring);
    const double start[9] = {};
    MotionCmd::Data begin = Begin(start);
    begin.slot = 0;
    planner.SetNewPoint(&begin);
    planner.Init(nullptr);
    struct Step { double dx; double play; };
    // The steps build on each other. Play grows with negative travel, shrinks with positive and is
    // clamped to 0..0.05: 0.02 + 0.1 is cut to 0.05, less 0.01 gives 0.04, and less 0.1 stops at
    // 0.
    const Step steps[] = { { -0.02, 0.02 }, { -0.1, 0.05 }, { 0.01, 0.04 }, { 0.1, 0.0 }, { -0.01, 0.01 } };
    for (const Step& s : steps)
    {
        double prev[9];
        // The old position must be saved before the axis moves, as MotionUpdate is given both.
        std::memcpy(prev, planner.axisPosition, sizeof(prev));
        planner.axisPosition[0] += s.dx;
        planner.stepTime = 0.001;
        planner.MotionUpdate(prev);
        EXPECT_NEAR(planner.backlashPlay[0], s.play, 1e-12) << "after " << s.dx;
    }
}
}
