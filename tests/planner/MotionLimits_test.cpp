// Travel-limit checks: lines and arcs cut at active limits, cancelled when an
// axis already beyond would go further out, the ignore modes, probe moves.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "PlannerFixture.h"
#include "motion/planner/maths/MotionLimits.h"

using namespace PlannerTest;

namespace
{
void MachineLimit(int axis, double neg, double pos, int negAct = 1, int posAct = 1)
{
    PlannerSettings& s = Record();
    s.motionLimitNeg[axis] = neg;
    s.motionLimitPos[axis] = pos;
    s.motionLimitNegAct[axis] = negAct;
    s.motionLimitPosAct[axis] = posAct;
}
}

TEST(MotionLimits, LinesAreCutOrCancelled)
{
    SettingsScope settings;
    struct Case
    {
        const char* name;
        Vec9 begin, from, to;
        int posAct;
        bool cut;
        Vec9 end;
        double length;
    } cases[] = {
        { "ends outside: cut on the limit", XYZ(0, 0), XYZ(0, 0), XYZ(250, 0), 1, true, XYZ(200, 0), 200 },
        { "diagonal: both axes in proportion", XYZ(0, 0), XYZ(0, 0), XYZ(300, 150), 1, true, XYZ(200, 100), std::hypot(200, 100) },
        { "ends on the limit", XYZ(0, 0), XYZ(0, 0), XYZ(200, 0), 1, false, XYZ(200, 0), 200 },
        { "negative side", XYZ(0, 0), XYZ(0, 0), XYZ(-30, 0), 1, true, XYZ(-20, 0), 20 },
        { "inactive limit (Act 0)", XYZ(0, 0), XYZ(0, 0), XYZ(250, 0), 0, false, XYZ(250, 0), 250 },
        { "inactive limit (Act 2)", XYZ(0, 0), XYZ(0, 0), XYZ(250, 0), 2, false, XYZ(250, 0), 250 },
        { "starts beyond, goes further out: cancelled", XYZ(210, 0), XYZ(210, 0), XYZ(220, 0), 1, true, XYZ(210, 0), 0 },
        { "starts beyond, goes back in: runs", XYZ(210, 0), XYZ(210, 0), XYZ(150, 0), 1, false, XYZ(150, 0), 60 },
        { "starts beyond, still beyond inwards: runs", XYZ(230, 0), XYZ(230, 0), XYZ(215, 0), 1, false, XYZ(215, 0), 15 },
        { "zero length is never cut", XYZ(250, 0), XYZ(250, 0), XYZ(250, 0), 1, false, XYZ(250, 0), 0 },
        // A limit behind the start must not turn the move round.
        { "starts beyond unnoticed: cancelled", XYZ(0, 0), XYZ(210, 0), XYZ(250, 0), 1, true, XYZ(210, 0), 0 },
    };
    for (const Case& c : cases)
    {
        MachineLimit(0, -20, 200, 1, c.posAct);
        Backlash b;
        b.settings = &Record();
        MotionCmd::Data begin = Begin(c.begin);
        EXPECT_FALSE(b.CheckMotionLimits(&begin, 0));
        MotionCmd::Data rec = Line(c.from, c.to);
        rec.slot = 7;
        EXPECT_EQ(b.CheckMotionLimits(&rec, 0), c.cut) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rec.move.position[i], c.end[i], 1e-9) << c.name << " axis " << i;
        EXPECT_NEAR(rec.move.length[0], c.length, 1e-9) << c.name;
        EXPECT_EQ(b.limitHit, c.cut ? 1 : 0) << c.name;
        if (c.cut) { EXPECT_EQ(b.limitRef.slot, 7) << c.name; }
    }
}

TEST(MotionLimits, MovingBackInsideClearsTheBeyondFlag)
{
    SettingsScope settings;
    MachineLimit(0, -20, 200);
    Backlash b;
    b.settings = &Record();
    MotionCmd::Data begin = Begin(XYZ(210, 0));
    b.CheckMotionLimits(&begin, 0);
    ASSERT_EQ(b.beyondMachinePos[0], 1);
    MotionCmd::Data in = Line(XYZ(210, 0), XYZ(150, 0));
    EXPECT_FALSE(b.CheckMotionLimits(&in, 0));
    EXPECT_EQ(b.beyondMachinePos[0], 0);
    // Once inside, leaving again is cut like any move.
    MotionCmd::Data out = Line(XYZ(150, 0), XYZ(260, 0));
    EXPECT_TRUE(b.CheckMotionLimits(&out, 0));
    EXPECT_NEAR(out.move.position[0], 200, 1e-9);
}

TEST(MotionLimits, IgnoreModes)
{
    SettingsScope settings;
    PlannerSettings& s = Record();
    for (int i = 0; i < 3; ++i)
    {
        MachineLimit(i, -20, 200);
        s.motorLimitNeg[i] = -20;
        s.motorLimitPos[i] = 200;
        s.motorLimitNegAct[i] = s.motorLimitPosAct[i] = 1;
    }
    // ignoreLimits, the move's limitCheck, and whether the machine (space 0)
    // and the motor (space 1) limits cut it.
    struct { int ignore, limitCheck; bool machine, motor; } cases[] = {
        { 0, 0, true, true }, { 1, 0, true, false }, { 2, 0, false, true }, { 3, 0, false, false },
        { 0, 1, true, false }, { 0, 2, false, true }, { 1, 1, false, false }, { 2, 2, false, false },
        { 1, 2, true, false }, { 2, 1, false, true }, { 0, 4, true, true }, { 3, 1, false, false },
    };
    for (auto& c : cases)
    {
        s.ignoreLimits = c.ignore;
        for (int space = 0; space < 2; ++space)
        {
            Backlash b;
            b.settings = &Record();
            MotionCmd::Data rec = Line(XYZ(0, 0), XYZ(250, 0));
            rec.move.limitCheck = c.limitCheck;
            EXPECT_EQ(b.CheckMotionLimits(&rec, space), space == 0 ? c.machine : c.motor)
                << "ignore " << c.ignore << " limitCheck " << c.limitCheck << " space " << space;
        }
    }
}

TEST(MotionLimits, ProbeMoveIsCutAtTheLimitAndReportedAsProbe)
{
    SettingsScope settings;
    MachineLimit(2, -10, 40);
    Backlash b;
    b.settings = &Record();
    // A probing move towards Z-100000, as the probing scripts write it.
    MotionCmd::Data probe = Line(XYZ(0, 0, 5), XYZ(0, 0, -100000));
    probe.expectSignal = 1;
    probe.move.stopAtEnd = 1;
    probe.move.limitCheck = 3;
    probe.slot = 4;
    EXPECT_TRUE(b.CheckMotionLimits(&probe, 0));
    EXPECT_NEAR(probe.move.position[2], -10, 1e-9);
    EXPECT_EQ(b.limitHit, 1);
    EXPECT_EQ(b.limitRef.slot, 4);
    EXPECT_EQ(b.limitProbe, 1);

    // An ordinary move cut afterwards is not a probe.
    MotionCmd::Data move = Line(XYZ(0, 0, 0), XYZ(0, 0, 50));
    EXPECT_TRUE(b.CheckMotionLimits(&move, 0));
    EXPECT_EQ(b.limitProbe, 0);

    // The operator's choice to ignore the limits still holds for probes.
    Record().ignoreLimits = 3;
    MotionCmd::Data ignored = probe;
    ignored.move.position[2] = -100000;
    EXPECT_FALSE(b.CheckMotionLimits(&ignored, 0));
}

namespace
{
// The probing move of G38.1 (kind 1) or G38.2 (kind 2) as the interpreter
// writes it: 100000 mm in the direction of the word.
MotionCmd::Data ProbeMove(const Vec9& from, const Vec9& to, int kind)
{
    MotionCmd::Data probe = Line(from, to);
    probe.expectSignal = 1;
    probe.move.stopAtEnd = 1;
    probe.move.controllerFlags = kind;
    probe.move.limitCheck = 3;
    probe.slot = 5;
    return probe;
}
}

// The home script puts the switch at the limit plus the hysteresis: a homing
// move cut at the limit could never reach it. Whatever the machine's count of
// its position, no switch is further away than the span between the two
// switches, and the move never runs further.
TEST(MotionLimits, HomingMovePassesTheLimitToItsSwitchButNoFurtherThanTheTravel)
{
    SettingsScope settings;
    const double hysteresis = 2.0, reach = 220.0 + 2 * hysteresis;   // limits -20..200
    struct Case
    {
        const char* name;
        Vec9 begin, from, to;
        int kind, space, ignore, negAct;
        bool cut;
        double endX;
    } cases[] = {
        { "home X+ from 150", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 1, 0, 0, 1, true, 150 + reach },
        { "home X- from 150", XYZ(150, 0), XYZ(150, 0), XYZ(-99850, 0), 1, 0, 0, 1, true, 150 - reach },
        { "motor limits the same", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 1, 1, 0, 1, true, 150 + reach },
        // A count that says it stands beyond does not hold the search back.
        { "home X+ from beyond the limit", XYZ(210, 0), XYZ(210, 0), XYZ(100210, 0), 1, 0, 0, 1, true, 210 + reach },
        { "a travel of unknown span is not bounded", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 1, 0, 0, 0, false, 100150 },
        // The bound is the search's length, no soft limit: running without
        // the soft limits, a search that finds no switch still ends.
        { "limits ignored by the operator", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 1, 0, 3, 1, true, 150 + reach },
        { "motor limits ignored by the operator", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 1, 1, 3, 1, true, 150 + reach },
        { "a short homing move runs whole", XYZ(150, 0), XYZ(150, 0), XYZ(300, 0), 1, 0, 0, 1, false, 300 },
        // Any other probe still stops at the limit.
        { "G38.2 towards X+", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 2, 0, 0, 1, true, 200 },
        { "G38.2 on the motor limits", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 2, 1, 0, 1, true, 200 },
        { "G38.2 with the limits ignored", XYZ(150, 0), XYZ(150, 0), XYZ(100150, 0), 2, 0, 3, 1, false, 100150 },
    };
    for (const Case& c : cases)
    {
        PlannerSettings& s = Record();
        s.homeSwitchHysteresis = hysteresis;
        s.ignoreLimits = c.ignore;
        MachineLimit(0, -20, 200, c.negAct, 1);
        s.motorLimitNeg[0] = -20;
        s.motorLimitPos[0] = 200;
        s.motorLimitNegAct[0] = c.negAct;
        s.motorLimitPosAct[0] = 1;
        Backlash b;
        b.settings = &Record();
        MotionCmd::Data begin = Begin(c.begin);
        b.CheckMotionLimits(&begin, c.space);
        MotionCmd::Data probe = ProbeMove(c.from, c.to, c.kind);
        EXPECT_EQ(b.CheckMotionLimits(&probe, c.space), c.cut) << c.name;
        EXPECT_NEAR(probe.move.position[0], c.endX, 1e-9) << c.name;
        EXPECT_NEAR(probe.move.length[0], std::fabs(c.endX - c.from[0]), 1e-9) << c.name;
        EXPECT_EQ(probe.move.position[1], 0.0) << c.name;
        if (c.cut)
        {
            EXPECT_EQ(b.limitProbe, 1) << c.name << ": an untripped probe, not a machine limit";
            EXPECT_EQ(b.limitRef.slot, 5) << c.name;
        }
    }
}

TEST(MotionLimits, ArcsEndAtTheFirstCrossing)
{
    SettingsScope settings;
    const double c60 = 10 * std::sin(kPi / 3);
    struct Case
    {
        const char* name;
        int axis;
        double neg, pos;
        double a0, sweep, rise;
        bool cut;
        double endX, endY, endZ, keptSweep;
    } cases[] = {
        { "Y limit in a quarter arc", 1, -20, 5, 0, kPi / 2, 0, true, c60, 5, 0, kPi / 6 },
        { "X limit of a clockwise arc", 0, -20, 5, kPi / 2, -kPi, 0, true, 5, c60, 0, -kPi / 6 },
        { "limit line crossed outside the swept part", 1, -20, 5, kPi, kPi / 2, 0, false, 0, -10, 0, kPi / 2 },
        { "circle never reaches the limit", 0, -20, 15, 0, 2 * kPi, 0, false, 10, 0, 0, 2 * kPi },
        { "helix cut by its rising axis", 2, -20, 5, 0, kPi / 2, 10, true, 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 5, kPi / 4 },
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < 3; ++i) MachineLimit(i, -1000, 1000, 0, 0);
        MachineLimit(c.axis, c.neg, c.pos);
        Backlash b;
        b.settings = &Record();
        MotionCmd::Data arc = ArcXY(0, 0, 10, c.a0, c.sweep, c.rise);
        const double fullLength = arc.move.length[0];
        EXPECT_EQ(b.CheckMotionLimits(&arc, 0), c.cut) << c.name;
        EXPECT_NEAR(arc.move.position[0], c.endX, 1e-8) << c.name;
        EXPECT_NEAR(arc.move.position[1], c.endY, 1e-8) << c.name;
        EXPECT_NEAR(arc.move.position[2], c.endZ, 1e-8) << c.name;
        EXPECT_NEAR(arc.move.angle, c.keptSweep, 1e-8) << c.name;
        EXPECT_NEAR(arc.move.angleEnd, c.a0 + c.keptSweep, 1e-8) << c.name;
        EXPECT_NEAR(arc.move.length[0], fullLength * c.keptSweep / c.sweep, 1e-8) << c.name;
    }
}

TEST(MotionLimits, ArcIsDroppedWhileAnAxisStandsBeyond)
{
    SettingsScope settings;
    MachineLimit(0, -20, 200);
    Backlash b;
    b.settings = &Record();
    MotionCmd::Data begin = Begin(XYZ(210, 0));
    b.CheckMotionLimits(&begin, 0);
    MotionCmd::Data arc = ArcXY(210, 10, 10, -kPi / 2, kPi / 2);
    EXPECT_TRUE(b.CheckMotionLimits(&arc, 0));
    EXPECT_EQ(arc.move.angle, 0.0);
    EXPECT_NEAR(arc.move.position[0], 210, 1e-9);
    EXPECT_NEAR(arc.move.position[1], 0, 1e-9);
    EXPECT_NEAR(arc.move.length[0], 0.0, 1e-12);
}

// The message that ends a run at a limit names the axis, the side and the
// program line of the record that was cut: the one the machine stops on.
TEST(MotionLimits, ACutNamesTheAxisSideAndLineItStoppedAt)
{
    SettingsScope settings;
    struct Case
    {
        const char* name;
        Vec9 begin;
        MotionCmd::Data rec;
        int axis, side;
    } cases[] = {
        { "X beyond its plus limit", XYZ(0, 0), Line(XYZ(0, 0), XYZ(250, 0)), 0, 1 },
        { "Y minus reached before X plus", XYZ(0, 0), Line(XYZ(0, 0), XYZ(210, -100)), 1, -1 },
        { "X plus reached before Y minus", XYZ(0, 0), Line(XYZ(0, 0), XYZ(300, -6)), 0, 1 },
        { "standing beyond, going further out", XYZ(210, 0), Line(XYZ(210, 0), XYZ(220, 0)), 0, 1 },
        { "an arc leaving through Y minus", XYZ(10, 0), ArcXY(0, 0, 10, 0, -2.0), 1, -1 },
        { "an arc while X stands beyond", XYZ(210, 0), ArcXY(200, 0, 10, 0, 1.0), 0, 1 },
    };
    MachineLimit(0, -20, 200);
    MachineLimit(1, -5, 100);
    for (Case& c : cases)
    {
        Backlash b;
        b.settings = &Record();
        b.Init();
        EXPECT_EQ(b.limitAxis, -1) << c.name;
        MotionCmd::Data begin = Begin(c.begin);
        b.CheckMotionLimits(&begin, 0);
        c.rec.line = 41;
        ASSERT_TRUE(b.CheckMotionLimits(&c.rec, 0)) << c.name;
        EXPECT_EQ(b.limitAxis, c.axis) << c.name;
        EXPECT_EQ(b.limitSide, c.side) << c.name;
        EXPECT_EQ(b.limitLine, 41) << c.name;
    }
}
