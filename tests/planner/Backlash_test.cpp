// Backlash compensation at corners in each method, the slot bookkeeping the
// planner relies on, and the records between moves.
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include "PlannerFixture.h"

using namespace PlannerTest;

namespace
{
enum Method { External, InternalStop, Precise, Loose };

void UseMethod(Method m, double bx, double by = 0.0)
{
    PlannerSettings& s = Record();
    s.motorBacklash[0] = bx;
    s.motorBacklash[1] = by;
    s.motorBacklashType = m == External ? 1 : 2;
    s.motionBlendBacklash = m == Precise ? 1 : (m == Loose ? 2 : 0);
}
}

TEST(Backlash, ReversalsInEachMethod)
{
    SettingsScope settings;
    struct Case
    {
        const char* name;
        Method method;
        Vec9 corner, end;          // first line from the origin to corner, then to end
        int extras;                // extra records appended to the first line
        double entryLength;        // straight entry move of the second line
        Vec9 shift;                // second line's end minus its programmed end
        bool stopAtCorner;
        Vec9 offsets;              // second line's backlash offsets
    } cases[] = {
        { "X reverses, external", External, XYZ(10, 0), XYZ(0, 0), 0, 0, XYZ(0, 0), true, XYZ(0.05, 0) },
        { "X reverses, internal stop", InternalStop, XYZ(10, 0), XYZ(0, 0), 0, 0.05, XYZ(-0.05, 0), false, XYZ(0.05, 0) },
        { "X and Y reverse, external", External, XYZ(10, 10), XYZ(0, 5), 0, 0, XYZ(0, 0), true, XYZ(0.05, 0.03) },
        { "X and Y reverse, internal stop", InternalStop, XYZ(10, 10), XYZ(0, 5), 0, std::hypot(0.05, 0.03), XYZ(-0.05, -0.03), false, XYZ(0.05, 0.03) },
        { "X reverses at a right angle, precise", Precise, XYZ(10, 10), XYZ(0, 20), 1, 0, XYZ(-0.05, 0), false, XYZ(0.05, 0) },
        { "no reversal, internal stop", InternalStop, XYZ(10, 0), XYZ(20, 5), 0, 0, XYZ(0, 0), false, XYZ(0, 0) },
        { "no reversal, external", External, XYZ(10, 0), XYZ(20, 5), 0, 0, XYZ(0, 0), false, XYZ(0, 0) },
    };
    for (const Case& c : cases)
    {
        UseMethod(c.method, 0.05, 0.03);
        RingRun run({ Begin(XYZ(0, 0)), Line(XYZ(0, 0), c.corner), Line(c.corner, c.end), End() });
        run.Feed();
        const MotionCmd::Data& first = run.slots[1];
        const MotionCmd::Data& second = run.slots[2];
        EXPECT_EQ(first.DataExCount(), c.extras) << c.name;
        if (c.entryLength > 0)
        {
            EXPECT_NEAR(second.move.entryLength[0], c.entryLength, 1e-12) << c.name;
            EXPECT_EQ(second.move.entryRadius[0], 0.0) << c.name;
        }
        else
        {
            // Any entry part is a blend half-arc, never a straight compensation.
            EXPECT_EQ(second.move.entryLength[0] > 0, second.move.entryRadius[0] > 0) << c.name;
        }
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(second.move.position[i] - c.end[i], c.shift[i], 1e-12) << c.name << " axis " << i;
            EXPECT_NEAR(second.move.backlashOffset[i], c.offsets[i], 1e-12) << c.name << " axis " << i;
        }
        EXPECT_EQ(first.move.stopAtEnd != 0, c.stopAtCorner) << c.name;
        if (c.entryLength > 0)
        {
            // The compensation runs from the end of the first move along the
            // change of offsets.
            for (int i = 0; i < 2; ++i)
            {
                EXPECT_NEAR(second.move.entryPoint[i], c.corner[i] + c.shift[i], 1e-12) << c.name;
                EXPECT_NEAR(second.move.entryDir[i] * c.entryLength, c.shift[i], 1e-12) << c.name;
            }
        }
        if (c.extras == 1)
        {
            const MotionCmd::Data* x = first.DataEx(0);
            EXPECT_EQ(x->type, MotionCmd::MoveLine);
            EXPECT_EQ(x->slot, first.slot);
            // The blend at its far corner takes its share of the 0.05 move.
            EXPECT_NEAR(x->move.length[0] + run.backlash.tangentLength[0], 0.05, 1e-12);
            EXPECT_NEAR(x->move.dirStart[0], -1.0, 1e-12);
            // Its corner with the next line (45 degrees) is rounded; the one
            // before it (135 degrees) is at the break angle and is not.
            EXPECT_GT(x->move.exitRadius[0], 0.0) << c.name;
            EXPECT_GT(second.move.entryRadius[0], 0.0) << c.name;
            EXPECT_EQ(first.move.exitRadius[0], 0.0) << c.name;
        }
    }
}

TEST(Backlash, LooseAbsorbsTheChangeByMovingTheCorner)
{
    SettingsScope settings;
    for (double tol : { 0.1, 0.01 })
    {
        UseMethod(Loose, 0.05);
        for (double& t : Record().motionBlendTolerance) t = tol;
        RingRun run({ Begin(XYZ(0, 0)), Line(XYZ(0, 0), XYZ(10, 10)), Line(XYZ(10, 10), XYZ(0, 20)), End() });
        run.Feed();
        const MotionCmd::Data& first = run.slots[1];
        const MotionCmd::Data& second = run.slots[2];
        if (tol == 0.1)
        {
            EXPECT_EQ(run.backlash.groupAbsorbed[0], 1);
            EXPECT_EQ(first.DataExCount(), 0);
            EXPECT_EQ(second.move.entryLength[0] > 0, second.move.entryRadius[0] > 0) << "no straight compensation";
            // The blended corner is the old one moved back 0.0354 along the first line.
            const double T = run.backlash.tangentLength[0];
            const double s = 0.05 / std::sqrt(2.0);
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(first.move.position[i] + T * first.move.dirEnd[i], 10 - s / std::sqrt(2.0), 1e-12);
            // The second line still ends at its motor-side end.
            EXPECT_NEAR(second.move.position[0], -0.05, 1e-12);
            EXPECT_NEAR(second.move.position[1], 20, 1e-12);
        }
        else
        {
            EXPECT_EQ(run.backlash.groupAbsorbed[0], 0);
            ASSERT_EQ(first.DataExCount(), 1);
            EXPECT_NEAR(first.DataEx(0)->move.length[0], 0.05 - run.backlash.tangentLength[0], 1e-12);
        }
    }
}

TEST(Backlash, IntersectionOfParallelOrSkewMovesAbsorbsNothing)
{
    SettingsScope settings;
    struct { const char* name; Vec9 bEnd; Vec9 w; } cases[] = {
        { "collinear: singular system", XYZ(20, 0), XYZ(-0.05, 0) },
        { "reversal: singular system", XYZ(0, 0), XYZ(-0.05, 0) },
        { "change out of the corner plane", XYZ(10, 10), XYZ(0, 0, -0.05) },
    };
    for (auto& c : cases)
    {
        Backlash b;
        b.settings = &Record();
        for (double& t : b.blendTolerance) t = 1.0;
        MotionCmd::Data a = Line(XYZ(0, 0), XYZ(10, 0));
        MotionCmd::Data n = Line(XYZ(10, 0), c.bEnd);
        for (int i = 0; i < 9; ++i) b.offsetDelta[i] = c.w[i];
        b.groupChanged[0] = 1;
        b.FindIntersection(&a, &n);
        EXPECT_EQ(b.groupAbsorbed[0], 0) << c.name;
        EXPECT_EQ(a.move.position[0], 10.0) << c.name;
        EXPECT_EQ(a.move.length[0], 10.0) << c.name;
        EXPECT_TRUE(std::isfinite(n.move.length[0])) << c.name;
    }
}

TEST(Backlash, CompensationThatWouldCrossAMotorLimitStopsBeforeTheRecord)
{
    SettingsScope settings;
    UseMethod(InternalStop, 0.05);
    PlannerSettings& s = Record();
    s.motorLimitNeg[0] = -0.02;
    s.motorLimitNegAct[0] = 1;
    RingRun run({ Begin(XYZ(0, 0)), Line(XYZ(0, 0), XYZ(-0.01, 0)), End() });
    Backlash& b = run.backlash;
    b.Init();
    b.analyzeSlot = 0;
    MotionCmd::Data& rec = run.slots[1];
    b.limitHit = 0;
    b.limitRef = RecordRef{ 1, 0 };
    b.Analyze(&rec);
    EXPECT_EQ(b.limitHit, 1);
    EXPECT_EQ(b.limitRef.slot, 0);
    EXPECT_EQ(rec.move.entryLength[0], 0.0) << "no compensation inserted";
}

TEST(Backlash, ExternalCompensationIsCheckedFromTheMotorPosition)
{
    SettingsScope settings;
    UseMethod(External, 0.05);
    PlannerSettings& s = Record();
    s.motorLimitPos[0] = 10.02;
    s.motorLimitPosAct[0] = 1;
    // The axis last moved negative, so its motor stands 0.05 short of 10;
    // taking up the play towards +X brings it to 10, inside the limit.
    RingRun run({ Begin(XYZ(10, 0)), Line(XYZ(10, 0), XYZ(10.01, 0)), End() });
    const double play[9] = { 0.05, 0, 0, 0, 0, 0, 0, 0, 0 };
    run.slots[0].begin.backlash[0] = play[0];
    Backlash& b = run.backlash;
    b.Init();
    for (int i = 0; i < 9; ++i) b.offsetNow[i] = b.offsetPrev[i] = play[i] > 1e-11 ? s.motorBacklash[i] : 0.0;
    for (int i = 0; i < 9; ++i) b.lastPosition[i] = run.slots[0].begin.position[i];
    b.limitHit = 0;
    b.limitRef = RecordRef{ 1, 0 };
    b.Analyze(&run.slots[1]);
    EXPECT_EQ(b.limitHit, 0);
    EXPECT_EQ(run.slots[1].move.position[0], 10.01);
    EXPECT_EQ(run.slots[1].move.backlashOffset[0], 0.0);
}

TEST(Backlash, PreciseCompensationCornersUseEachGroupsOwnDirections)
{
    SettingsScope settings;
    UseMethod(Precise, 0.05);
    PlannerSettings& s = Record();
    s.motorBacklash[3] = 0.05;
    // X and A both reverse; the compensation record moves both groups.
    RingRun run({ Begin(Vec9(9, 0.0)), Line(Vec9(9, 0.0), Vec9{ 10, 10, 0, 10, 0, 0, 0, 0, 0 }),
                  Line(Vec9{ 10, 10, 0, 10, 0, 0, 0, 0, 0 }, Vec9{ 0, 20, 0, 0, 10, 0, 0, 0, 0 }), End() });
    run.Feed();
    const MotionCmd::Data& first = run.slots[1];
    ASSERT_EQ(first.DataExCount(), 1);
    const MotionCmd::Data* x = first.DataEx(0);
    EXPECT_NEAR(x->move.dirStart[3], -1.0, 1e-12);
    // A turns from +A to -A into the compensation: a reversal (pi), which is
    // too sharp to round; XYZ turns 135 degrees there.
    EXPECT_NEAR(first.move.angleToNext[1], kPi, 1e-9);
    EXPECT_NEAR(first.move.angleToNext[0], 3 * kPi / 4, 1e-9);
    // From the compensation (-A) into the next line (-A + B): 45 degrees,
    // rounded in both groups.
    EXPECT_GT(x->move.exitRadius[0], 0.0);
    EXPECT_GT(x->move.exitRadius[1], 0.0);
}

TEST(Backlash, ArcStartingAtAQuadrantPointTakesTheComingDirection)
{
    SettingsScope settings;
    Record().motorBacklash[1] = 0.03;
    Backlash b;
    b.settings = &Record();
    // Clockwise from the top of the circle: Y is about to move down.
    MotionCmd::Data arc = ArcXY(0, 0, 10, kPi / 2, -kPi / 2);
    b.CalcBacklashArray(&arc);
    EXPECT_EQ(b.offsetNow[0], 0.0);
    EXPECT_EQ(b.offsetNow[1], 0.03);
    EXPECT_EQ(arc.move.backlashOffset[1], 0.03);
    // An axis that does not move keeps its offset; so does a group without length.
    b.offsetNow[2] = 0.07;
    b.offsetNow[3] = 0.07;
    MotionCmd::Data line = Line(XYZ(0, 0), XYZ(5, 0));
    b.CalcBacklashArray(&line);
    EXPECT_EQ(b.offsetNow[1], 0.03);
    EXPECT_EQ(b.offsetNow[2], 0.07);
    EXPECT_EQ(b.offsetNow[3], 0.07);
}

TEST(BacklashBookkeeping, FinalSlotsAndOpenCorners)
{
    SettingsScope settings;
    MotionCmd::Data output;
    output.type = MotionCmd::Output;
    MotionCmd::Data mode;
    mode.type = MotionCmd::MotionMode;
    mode.motionMode.blend = 1;
    mode.motionMode.tolerance = 0.5;
    // 0 Begin, 1 line, 2 output, 3 line (corner 1-3 stays open across the
    // output), 4 motion mode (stop point), 5 line, 6 rapid, 7 line, 8 End.
    RingRun run({ Begin(XYZ(0, 0)), Line(XYZ(0, 0), XYZ(10, 0)), output, Line(XYZ(10, 0), XYZ(10, 10)), mode,
              Line(XYZ(10, 10), XYZ(20, 10)), Line(XYZ(20, 10), XYZ(30, 10), 100, MotionCmd::MoveTraverse),
              Line(XYZ(30, 10), XYZ(30, 20)), End() });
    run.Feed();
    const std::vector<int32_t> want = { 0, 0, 2, 4, 4, 6, 6, 8 };
    EXPECT_EQ(run.analyzeResults, want);
    EXPECT_GT(run.slots[1].move.exitRadius[0], 0.0) << "an output record leaves the corner open";
    EXPECT_EQ(run.slots[3].move.exitRadius[0], 0.0) << "a motion-mode record closes it";
    for (double t : run.backlash.blendTolerance) EXPECT_EQ(t, 0.5);

    // A tolerance that is not a number gives the setting.
    mode.motionMode.tolerance = NAN;
    Backlash b;
    b.settings = &Record();
    b.Analyze(&mode);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(b.blendTolerance[g], Record().motionBlendTolerance[g]);

    // Slots compare in ring order: the slot before 0 is the last one.
    Backlash w;
    w.settings = &Record();
    w.ring = &run;
    MotionCmd::Data first = Line(XYZ(0, 0), XYZ(1, 0));
    first.slot = 0;
    EXPECT_EQ(w.GetAnalyzeIndex(&first), static_cast<int32_t>(run.slots.size()) - 1);
}

namespace
{
/// Start point of a move: for an arc piece the point of its (possibly
/// shifted) circle at its start angle, for a line its start position.
std::array<double, 2> StartOf(const MotionCmd::Data& r)
{
    const MotionCmd::Data::MovePayload& m = r.move;
    if (r.type == MotionCmd::MoveArc)
        return { m.center[0] + m.radius * std::cos(m.angleStart), m.center[1] + m.radius * std::sin(m.angleStart) };
    return { m.startPosition[0], m.startPosition[1] };
}
}

TEST(BacklashArc, ArcsAreSplitAtReversalsThatChangeAnOffset)
{
    SettingsScope settings;
    struct Case
    {
        const char* name;
        Method method;
        double bx, by;
        double a0, sweep;
        int records;               // the arc's slot: the arc and its extra records
        int compensations;         // straight lines among them
    } cases[] = {
        { "full circle, internal, X and Y", InternalStop, 0.05, 0.03, 0, 2 * kPi, 7, 3 },
        { "full circle, external, X and Y", External, 0.05, 0.03, 0, 2 * kPi, 4, 0 },
        { "full circle, internal, only X has play", InternalStop, 0.05, 0.0, 0, 2 * kPi, 3, 1 },
        { "clockwise half circle, internal", InternalStop, 0.05, 0.03, kPi / 2, -kPi, 3, 1 },
        { "quarter inside one quadrant", InternalStop, 0.05, 0.03, 0.1, kPi / 2 - 0.2, 1, 0 },
        { "ends exactly on a reversal", InternalStop, 0.05, 0.03, 0, kPi / 2, 1, 0 },
    };
    for (const Case& c : cases)
    {
        UseMethod(c.method, c.bx, c.by);
        MotionCmd::Data arc = ArcXY(0, 0, 10, c.a0, c.sweep);
        const Vec9 start = XYZ(arc.move.startPosition[0], arc.move.startPosition[1]);
        const Vec9 end = XYZ(arc.move.position[0], arc.move.position[1]);
        RingRun run({ Begin(start), arc, End() });
        run.Feed();
        const MotionCmd::Data& rec = run.slots[1];
        ASSERT_EQ(1 + rec.DataExCount(), c.records) << c.name;
        std::vector<const MotionCmd::Data*> pieces{ &rec };
        for (int i = 0; i < rec.DataExCount(); ++i) pieces.push_back(rec.DataEx(i));
        int lines = 0;
        double sweep = 0.0, arcLength = 0.0;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            const MotionCmd::Data& p = *pieces[i];
            EXPECT_EQ(p.slot, rec.slot);
            if (p.type == MotionCmd::MoveLine)
                ++lines;
            else
            {
                sweep += p.move.angle;
                arcLength += p.move.length[0];
            }
            if (i + 1 < pieces.size())
            {
                // Each piece starts where the one before it ends.
                const auto next = StartOf(*pieces[i + 1]);
                EXPECT_NEAR(next[0], p.move.position[0], 1e-9) << c.name << " piece " << i;
                EXPECT_NEAR(next[1], p.move.position[1], 1e-9) << c.name << " piece " << i;
                EXPECT_EQ(p.move.stopAtEnd != 0, c.method == External) << c.name << " piece " << i;
            }
        }
        EXPECT_EQ(lines, c.compensations) << c.name;
        EXPECT_NEAR(sweep, c.sweep, 1e-12) << c.name;
        EXPECT_NEAR(arcLength, 10 * std::fabs(c.sweep), 1e-9) << c.name;
        // The last piece ends at the programmed end less the offsets then in
        // force (internal), or at the programmed end (external).
        const MotionCmd::Data& last = *pieces.back();
        const double* off = last.move.backlashOffset;
        const bool internal = c.method != External;
        EXPECT_NEAR(last.move.position[0], end[0] - (internal ? off[0] : 0.0), 1e-9) << c.name;
        EXPECT_NEAR(last.move.position[1], end[1] - (internal ? off[1] : 0.0), 1e-9) << c.name;
        for (int k = 0; k < 2; ++k) EXPECT_EQ(off[k], run.backlash.offsetNow[k]) << c.name;
    }
}
