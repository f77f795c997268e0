// Conversions between program and machine coordinates, move targets and polar
// words.
#include "ExecTestSupport.h"
#include <cmath>
#include <gtest/gtest.h>

using ExecTest::Lines;

namespace
{
// The parameters follow the axis order with gaps: the fourth value goes to A, and u goes to the
// seventh slot, past two rotary axes that stay 0.
AxisVec At(double x, double y, double z, double a = 0, double u = 0)
{
    AxisVec v;
    v.Set(x, y, z, a, 0, 0, u, 0, 0);
    return v;
}

/// The machine position after running the lines.
AxisVec MachineAfter(std::initializer_list<const char*> lines)
{
    // A run that ends normally returns -1, not 0. The check is an EXPECT because GoogleTest's
    // ASSERT macros cannot be used in a function that returns a value.
    auto run = Lines(lines);
    EXPECT_EQ(run->rc, -1) << run->Error();
    return run->interp->state.MachinePosition;
}
}

// Every combination of frame leaves a position where it was after converting
// there and back.
TEST(Coordinates, ConvertingThereAndBackReturnsThePosition)
{
    struct Frame { const char* name; std::function<void(Interpreter::InterpCls&)> set; };
    const Frame frames[] = {
        { "work offset", [](Interpreter::InterpCls& i) { i.state.modal.workOffset = At(10, 0, 0); } },
        { "all offsets", [](Interpreter::InterpCls& i) {
              i.state.modal.workOffset = At(1, 2, 3, 4, 5);
              i.state.modal.toolOffset = At(0, 0, -7);
              i.state.modal.axisOffset = At(-3, 1, 0, 0, 2);
              i.state.modal.coordSystemOffset = At(100, 50, -20, 30);
          } },
        { "scale", [](Interpreter::InterpCls& i) {
              // The negative factor also mirrors Y, so the way back has to divide by a signed
              // factor.
              i.state.modal.scaleFactor = Point3{ 2, -0.5, 1.25 };
              i.state.modal.scaleCentre = Point3{ 10, 3, 0 };
              i.state.modal.workOffset = At(1, 1, 1);
          } },
        { "rotations in every plane", [](Interpreter::InterpCls& i) {
              i.state.modal.rotationAngle = 33;
              i.state.modal.rotationCentre = Point3{ 4, -2, 1 };
              i.state.modal.coordSystemRotation = -70;
              i.state.modal.plane = 2;
          } },
        { "transformation", [](Interpreter::InterpCls& i) {
              // A shift and a rotation do not commute, so the way back has to undo these steps in
              // reverse order, together with the program's own rotation and scale.
              i.transform.Shift(5, -3, 2);
              i.transform.Rotate(0, 0, 25);
              i.transform.Scale(1.5, 1.5, 1);
              i.state.modal.rotationAngle = 12;
              i.state.modal.scaleFactor = Point3{ 3, 3, 3 };
          } },
    };
    const AxisVec points[] = { At(0, 0, 0), At(12.5, -3, 7, 45, 2), At(-1000, 250, -0.001) };
    for (const Frame& f : frames)
    {
        // A fresh interpreter for each frame keeps the offsets and angles of one from leaking into
        // the next.
        auto run = ExecTest::Prepare({});
        f.set(*run->interp);
        for (int plane : { 0, 1, 2 })
        {
            // Only the rotation frame is repeated in the three planes; the others run once, in
            // plane 0.
            if (std::string(f.name) != "rotations in every plane" && plane != 0) continue;
            // Set after the frame's own settings, so this plane is the one that counts.
            run->interp->state.modal.plane = plane;
            for (const AxisVec& p : points)
            {
                AxisVec machine, back;
                run->interp->lookup.WorkToMachine(p, machine, true);
                run->interp->lookup.MachineToWork(machine, back, true);
                // Sines, cosines and scale factors leave rounding errors, so the positions agree
                // within 1e-9 and not bit for bit. The nine axes are compared, so one that no
                // frame touches must come back unchanged too.
                for (int k = 0; k < 9; ++k) EXPECT_NEAR(back.axis[k], p.axis[k], 1e-9) << f.name << " axis " << k;
            }
        }
    }
}

TEST(Coordinates, ProgramPositionsBecomeMachinePositions)
{
    auto run = ExecTest::Prepare({});
    Interpreter::InterpCls& i = *run->interp;
    // A reference to the live state: each block below has to clear what the block before it set,
    // or the frames would add up.
    ModalState& m = i.state.modal;
    AxisVec out;

    m.workOffset = At(10, 0, 0);
    i.lookup.WorkToMachine(At(5, 0, 0), out, true);
    EXPECT_DOUBLE_EQ(out.X(), 15.0);
    i.lookup.MachineToWork(At(15, 0, 0), out, true);
    EXPECT_DOUBLE_EQ(out.X(), 5.0);

    m.workOffset.Clear();
    m.coordSystemRotation = 90;
    // The rotation comes before the offset: (1, 0) turned by 90 degrees is (0, 1), and adding (3,
    // 4) gives (3, 5). The other order would give (-4, 4).
    m.coordSystemOffset = At(3, 4, 0);
    i.lookup.WorkToMachine(At(1, 0, 0), out, true);
    EXPECT_NEAR(out.X(), 3.0, 1e-15);
    EXPECT_NEAR(out.Y(), 5.0, 1e-15);

    m.coordSystemRotation = 0;
    m.coordSystemOffset.Clear();
    m.scaleFactor = Point3{ 2, 2, 1 };
    // Scaling works on the distance from the centre: 10 + (20 - 10) * 2 = 30.
    m.scaleCentre = Point3{ 10, 0, 0 };
    i.lookup.WorkToMachine(At(20, 0, 0), out, true);
    EXPECT_DOUBLE_EQ(out.X(), 30.0);

    // The transformation acts only while its switch is on, and only when asked.
    m.scaleFactor = Point3{ 1, 1, 1 };
    i.transform.Shift(100, 0, 0);
    i.lookup.WorkToMachine(At(1, 0, 0), out, true);
    EXPECT_DOUBLE_EQ(out.X(), 101.0);
    i.lookup.WorkToMachine(At(1, 0, 0), out, false);
    EXPECT_DOUBLE_EQ(out.X(), 1.0);
    // The switch wins over the argument: with it off, even a call that asks for the transformation
    // gets 1 and not 101.
    m.transformEnabled = 0;
    i.lookup.WorkToMachine(At(1, 0, 0), out, true);
    EXPECT_DOUBLE_EQ(out.X(), 1.0);
}

TEST(Coordinates, AnAxisTheLineDoesNotNameKeepsItsMachineCoordinate)
{
    auto run = ExecTest::Prepare({});
    Interpreter::InterpCls& i = *run->interp;
    // With these rotations X and Y depend on each other, so computing them anew from the work
    // position could shift them by a rounding error. The exact comparisons below rule that out.
    i.state.modal.rotationAngle = 30;
    i.state.modal.coordSystemRotation = 17;
    i.state.modal.workOffset = At(3, 1, 0);
    const AxisVec machine = At(12.345, -6.789, 1.5, 20);
    AxisVec work, words, targetMachine, targetWork;
    i.lookup.MachineToWork(machine, work, true);
    // NaN marks an axis the line does not name. Zero would not do, because it is a valid target.
    words.SetAllNaN();
    words.Z() = -2;
    ASSERT_EQ(i.lookup.ComputeMoveTarget(machine, work, words, AxisVec::Nan(), AxisVec::Nan(), targetMachine,
                                         targetWork, false, true, -1, -1), 0);
    EXPECT_EQ(targetMachine.X(), machine.X());
    EXPECT_EQ(targetMachine.Y(), machine.Y());
    EXPECT_EQ(targetMachine.A(), machine.A());
    EXPECT_DOUBLE_EQ(targetWork.Z(), -2.0);
}

TEST(Coordinates, UnitsDiameterModeAndMachineCoordinates)
{
    EXPECT_DOUBLE_EQ(MachineAfter({ "G20 G0 X1 A90", "M30" }).X(), 25.4);
    EXPECT_DOUBLE_EQ(MachineAfter({ "G20 G0 X1 A90", "M30" }).A(), 90.0);   // degrees stay degrees
    EXPECT_DOUBLE_EQ(MachineAfter({ "G7 G0 X20", "M30" }).X(), 10.0);
    // Diameter mode halves X20 to 10 in the line above, but a G53 machine coordinate is taken as
    // written.
    EXPECT_DOUBLE_EQ(MachineAfter({ "G7 G53 G0 X20", "M30" }).X(), 20.0);
    // Two moves of A10 add up to 20, so G91.2 makes the rotary axis incremental.
    EXPECT_DOUBLE_EQ(MachineAfter({ "G91.2 G0 A10", "G0 A10", "M30" }).A(), 20.0);
    // X must end at 2: under G91.2 it still follows the G90 before it. An incremental X would end
    // at 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(MachineAfter({ "G91 G0 X1", "G90 G0 A5", "G91.2 G0 A5", "G0 X2", "M30" }).X(), 2.0);
}

TEST(Coordinates, PolarWords)
{
    struct PolarCase { const char* name; std::initializer_list<const char*> lines; double x, y; };
    // "@" is the distance and "^" the angle; a word left out keeps its current value. From (3, 4),
    // radius 5, "^0" gives (5, 0) and "@10" doubles the radius to (6, 8). Under G91 the words add
    // to the current radius and angle: from (10, 0), "@5 ^90" gives radius 15 at 90 degrees, (0,
    // 15). G16 with G91 instead adds the polar step to the position: (1, 1) plus 2 at 90 degrees
    // is (1, 3).
    const PolarCase cases[] = {
        { "polar mode reads X and Y", { "G16 G0 X10 Y90" }, 0, 10 },
        { "distance and angle", { "G0 @10 ^30" }, 10 * std::cos(M_PI / 6), 5 },
        { "angle at the current radius", { "G0 X3 Y4", "G0 ^0" }, 5, 0 },
        { "distance at the current angle", { "G0 X3 Y4", "G0 @10" }, 6, 8 },
        { "inch distance, angle unscaled", { "G20 G0 @1 ^90" }, 0, 25.4 },
        { "incremental polar mode", { "G0 X1 Y1", "G91 G16 G0 X2 Y90" }, 1, 3 },
        { "incremental turn", { "G0 X10", "G91 G0 ^90" }, 0, 10 },
        { "incremental extend", { "G0 X10", "G91 G0 @5" }, 15, 0 },
        { "incremental turn then extend", { "G0 X10", "G91 G0 @5 ^90" }, 0, 15 },
        { "plane YZ", { "G19 G0 @2 ^90" }, 0, 0 },
    };
    for (const PolarCase& c : cases)
    {
        auto run = Lines(c.lines);
        ASSERT_EQ(run->rc, -1) << c.name << ": " << run->Error();
        // The cosine of 90 degrees comes out as a tiny number and not 0, hence the tolerance.
        EXPECT_NEAR(run->interp->state.MachinePosition.X(), c.x, 1e-12) << c.name;
        EXPECT_NEAR(run->interp->state.MachinePosition.Y(), c.y, 1e-12) << c.name;
    }
    // The table compares only X and Y, which stay 0 here. In the YZ plane the angle runs from Y
    // towards Z, so 90 degrees puts the whole distance on Z.
    auto yz = Lines({ "G19 G0 @2 ^90" });
    EXPECT_NEAR(yz->interp->state.MachinePosition.Z(), 2.0, 1e-12);
}

TEST(Coordinates, FrameChangesKeepTheMachineWhereItIs)
{
    // G92 makes the current position read as the word.
    auto g92 = Lines({ "G0 X4", "G92 X10", "M30" });
    // The offset is the machine position less the word: 4 - 10 = -6.
    EXPECT_DOUBLE_EQ(g92->interp->state.modal.workOffset.X(), -6.0);
    EXPECT_DOUBLE_EQ(g92->interp->state.WorkPosition.X(), 10.0);
    EXPECT_DOUBLE_EQ(g92->interp->state.MachinePosition.X(), 4.0);

    // An incremental move after a new coordinate system starts from where the
    // machine is, in the new system's coordinates.
    auto g55 = Lines({ "G10 L2 P2 Y20", "G0 X1 Y1", "G55", "G91 G0 Y1", "M30" });
    // At machine Y1 the new system reads 1 - 20 = -19, and the step of 1 leads to -18, which is
    // machine Y2. Starting from the old reading of 1 would send the machine to 22.
    EXPECT_DOUBLE_EQ(g55->interp->state.MachinePosition.Y(), 2.0);
    EXPECT_DOUBLE_EQ(g55->interp->state.WorkPosition.Y(), -18.0);

    // G10 L20 sets the system so that the current position reads as the
    // word, also in incremental mode.
    auto l20 = Lines({ "G0 X7", "G91 G10 L20 P1 X2", "M30" });
    // The system's offset becomes 7 - 2 = 5. Were X2 taken as a step because of G91, the position
    // would not read 2.
    EXPECT_DOUBLE_EQ(l20->interp->setup.coordSystems.GetEntry(1)->offset.X(), 5.0);
    EXPECT_DOUBLE_EQ(l20->interp->state.WorkPosition.X(), 2.0);

    // Tool table entries written in inch mode are kept in millimetres.
    auto inch = Lines({ "G20 G10 L1 P3 Z-1 D0.5", "M30" });
    EXPECT_DOUBLE_EQ(inch->interp->setup.tools.GetEntry(3)->offset.Z(), -25.4);
    EXPECT_DOUBLE_EQ(inch->interp->setup.tools.GetEntry(3)->D, 12.7);
    // The length is stored as -25.4 mm, so switching to G21 before the move must not change it: Z0
    // ends at machine -25.4.
    auto offset = Lines({ "G20 G10 L1 P3 Z-1", "G43 H3", "G21 G0 Z0", "M30" });
    EXPECT_DOUBLE_EQ(offset->interp->state.MachinePosition.Z(), -25.4);
}

// The program transformation set from the operator's side takes effect on the
// next run, and undoing it brings the old placement back.
TEST(Coordinates, TransformationAndItsUndoBetweenRuns)
{
    auto run = ExecTest::Prepare({ "G0 X1 Y2", "M30" });
    Interpreter::InterpCls& i = *run->interp;
    i.transform.Shift(10, 0, 0);
    // The steps act in the order of the calls: (1, 2) shifts to (11, 2), and the turn takes that
    // to (-2, 11). A negative angle here therefore turns X towards Y, the opposite sign to
    // coordSystemRotation above.
    i.transform.Rotate(0, 0, -90);
    ASSERT_EQ(Interpreter::RunProgram(i), -1);
    AxisVec end = ExecTest::End(*run->Of(MotionCmd::MoveTraverse)[0]);
    EXPECT_NEAR(end.X(), -2.0, 1e-12);
    EXPECT_NEAR(end.Y(), 11.0, 1e-12);

    // Undo takes back only the last step, the rotation. The shift remains, so the second run ends
    // at (11, 2) and not at (1, 2).
    i.transform.Undo();
    // Without this the first traverse looked up below would still be the one from the first run.
    run->records.clear();
    // The interpreter is set up again for the second run with its own settings passed back in. The
    // transformation must survive Init, as the shifted end point shows.
    i.Init(&run->program, &i.setup, &i);
    i.SetMotionCallback(run.get(), ExecTest::Collect);
    ASSERT_EQ(Interpreter::RunProgram(i), -1);
    end = ExecTest::End(*run->Of(MotionCmd::MoveTraverse)[0]);
    EXPECT_DOUBLE_EQ(end.X(), 11.0);
    EXPECT_DOUBLE_EQ(end.Y(), 2.0);
}
