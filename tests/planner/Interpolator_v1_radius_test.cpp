// The arc radius correction of the motor-space mode: an arc entered from a
// position off its radius (the motors' position converted back) starts where
// the position is and ends exactly on its end point, without a jump.
#include <gtest/gtest.h>
#include <cmath>
#include "PlannerRun.h"

namespace
{
using namespace plannertest;

struct RadiusCase
{
    const char* name;
    bool motorSpace;
    double drift;   ///< radial distance of the start position from the arc
};

class ArcRadiusCorrection : public ::testing::TestWithParam<RadiusCase>
{
};

TEST_P(ArcRadiusCorrection, StartsWhereThePositionIsAndEndsOnTheEndPoint)
{
    const RadiusCase& c = GetParam();
    Limits(60, 1000, 40, 400);
    PlannerRing ring(64, &Settings());
    Interpolator_v1 p(&ring);
    p.motorSpace = c.motorSpace;
    const double R = 10.0, speed = 20.0, dt = 0.001;
    double from[9] = { R, 0, 0, 0, 0, 0, 0, 0, 0 }, to[9];
    const double centre[3] = { 0, 0, 0 };
    MotionCmd::Data arc = Arc(from, 0, centre, M_PI / 2, 0.0, speed, to);
    p.CalcRegions(&arc);
    p.curRecord = &arc;
    p.region = 3;
    p.arcAngle[1] = arc.move.angleStart;
    std::copy(from, from + 9, p.axisPosition);
    p.axisPosition[0] += c.drift;
    p.pathSpeed = speed;
    p.pathAccel = 0.0;
    p.stepTime = dt;
    p.CalcRatio(&arc);
    p.CalcRadius(&arc);

    const double nominalStep = speed * dt;
    const double stepAngle = nominalStep / R;
    double prev[2] = { p.axisPosition[0], p.axisPosition[1] };
    double longest = 0, first = -1, prevRadius = std::hypot(prev[0], prev[1]), lastRadius = 0;
    bool monotonic = true;
    while (arc.move.angleEnd - p.arcAngle[1] > 1.5 * stepAngle)
    {
        p.PositionUpdate(false);
        const double step = std::hypot(p.axisPosition[0] - prev[0], p.axisPosition[1] - prev[1]);
        if (first < 0) first = step;
        longest = std::max(longest, step);
        lastRadius = std::hypot(p.axisPosition[0], p.axisPosition[1]);
        monotonic = monotonic && std::fabs(lastRadius - R) <= std::fabs(prevRadius - R) + 1e-12;
        prevRadius = lastRadius;
        prev[0] = p.axisPosition[0];
        prev[1] = p.axisPosition[1];
    }
    p.PositionUpdate(true);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p.axisPosition[i], to[i]) << c.name << " axis " << i;
    const double landing = std::hypot(p.axisPosition[0] - prev[0], p.axisPosition[1] - prev[1]);
    if (c.motorSpace)
    {
        // Every step, the first and the landing included, is a step of the
        // path's speed: the drift is taken out along the arc.
        EXPECT_LT(longest, nominalStep * 1.01) << c.name;
        EXPECT_LT(landing, nominalStep * 1.51) << c.name;
        EXPECT_TRUE(monotonic) << c.name;
        EXPECT_NEAR(lastRadius, R, std::fabs(c.drift) * 0.02 + 1e-12) << c.name;
    }
    else
    {
        // Without the correction the first step jumps onto the nominal radius.
        EXPECT_GT(first, c.drift * 0.9) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Planner, ArcRadiusCorrection,
                         ::testing::Values(RadiusCase{ "motor_space_outside", true, 0.05 },
                                           RadiusCase{ "motor_space_inside", true, -0.05 },
                                           RadiusCase{ "motor_space_on_the_arc", true, 0.0 },
                                           RadiusCase{ "axis_space_jumps", false, 0.05 }),
                         [](const ::testing::TestParamInfo<RadiusCase>& i) { return std::string(i.param.name); });

}  // namespace
