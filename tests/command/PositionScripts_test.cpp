// The position, offset and coordinate-system commands run through the
// command object on the real engine and the simulator, from every distance
// mode and unit the machine may be in: each sets what it names to the same
// values, and the machine's modes are what they were before it ran.
#include "ProfileCommandTest.h"
#include "command/scripts/ItemScripts.h"
#include "controller/ControllerSim.h"
#include "core/Axis.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/state/InterpSetup.h"
#include <cmath>
#include <functional>

namespace
{
namespace C = CommandId;

// What a command changed, in millimetres: machine, coordinate-system, G92 and
// tool offsets of X, Y and Z, the system's rotation, the stored G28 position
// and the active system.
// and the active system; `reads` is the work position, checked where a case
// names it (NaN otherwise).
struct Frame
{
    double machine[3], system[3], work[3], tool[3], rotation, home1X;
    int systemNumber;
    double reads[3];
};

const double unchecked = std::nan("");

// Machine X40 Y30 Z0; G54 at X10 Y20 Z5 turned by 15 degrees; a G92 offset
// that makes the position read X1 Y2 Z-10; tool offset Z2; G28 stored at
// X15.
const Frame before = { { 40, 30, 0 }, { 10, 20, 5 }, { unchecked, unchecked, unchecked }, { 0, 0, 2 }, 15, 15, 1,
                       { unchecked, unchecked, unchecked } };
// One run each: a line after G10 L9 in the same run would still see the old
// machine position. G28.1 takes no words: it stores where the machine is.
const char* const setUp[] = { "G21 G90 G54 G92.1 G49\nG10 L9 X15 Y0 Z0 A0 B0 C0 U0 V0 W0\n",
                              "G28.1\nG10 L9 X40 Y30 Z0\n",
                              "G10 L2 P1 X10 Y20 Z5 A0 B0 C0 U0 V0 W0 R15\n"
                              "G10 L2 P2 X0 Y0 Z0 A0 B0 C0 U0 V0 W0 R0\n"
                              "G54\n"
                              "G43.1 Z2\n"
                              "G92 X1 Y2 Z-10\n" };

struct Case
{
    const char* name;
    int id;
    int axis;        // for a "To Value" command, else -1
    double value;
    std::function<void(Frame&)> change;   // what the command does to `before`
};
}

class PositionScripts : public ProfileCommandTest
{
protected:
    void SetUp() override
    {
        ProfileCommandTest::SetUp();
        if (HasFatalFailure()) return;
        command->RefreshAll();
    }
    void OpenController() override
    {
        m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
        ASSERT_TRUE(ControllerStateInstance->IsConnected());
    }

    static void WaitForRest()
    {
        // The run may be over before this thread ever sees it busy.
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() != 0; }, 300);
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        EngineTestMachine::WaitFor([] { return ControllerStateInstance->Snapshot().bufferEmpty; });
        Pump(20);
    }
    void RunCode(const std::string& text)
    {
        ASSERT_TRUE(MotionEngineInstance->RunCode(juce::String(text), nullptr)) << text;
        WaitForRest();
        ASSERT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    }
    void Execute(const Case& c)
    {
        const Command::AxisValue value { c.axis, c.value };
        command->ExecuteCommand(c.id, c.axis >= 0 ? &value : nullptr, 0);
        WaitForRest();
        command->RefreshAll();
    }
    static Frame Now()
    {
        const Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;
        const ModalState& s = in.state.modal;
        const ControllerStatus status = ControllerStateInstance->Snapshot();
        Frame f {};
        for (int i = 0; i < 3; ++i)
        {
            f.machine[i] = status.machinePos[i];
            f.system[i] = s.coordSystemOffset.axis[i];
            f.work[i] = s.workOffset.axis[i];
            f.tool[i] = s.toolOffset.axis[i];
            f.reads[i] = in.state.WorkPosition.axis[i];
        }
        f.rotation = s.coordSystemRotation;
        f.home1X = s.home1.axis[0];
        f.systemNumber = s.coordSystem;
        return f;
    }
};

// The "To Value" commands take their value in the display units (mm here);
// "Axis To Zero" X of each group, Y where the group's X case would not show
// a word landing on the wrong axis.
TEST_F(PositionScripts, EachCommandSetsTheSameValuesAndLeavesTheModesInEveryMode)
{
    const Case cases[] = {
        { "Coordinate System/To Zero", C::CoordSystemToZero, -1, 0,
          [](Frame& f) { f.system[0] = f.system[1] = f.system[2] = 0; f.rotation = 0; } },
        { "Coordinate System/Axis To Zero/X", C::CoordSystemAxisToZeroFirst, -1, 0, [](Frame& f) { f.system[0] = 0; } },
        { "Coordinate System/Axis To Zero/Z", C::CoordSystemAxisToZeroFirst + 2, -1, 0, [](Frame& f) { f.system[2] = 0; } },
        { "Coordinate System/Axis To Zero/XY", C::CoordSystemAxisToZeroFirst + 9, -1, 0,
          [](Frame& f) { f.system[0] = f.system[1] = 0; } },
        { "Coordinate System/To Value Y 7", C::CoordSystemToValue, 1, 7, [](Frame& f) { f.system[1] = 7; } },
        { "Coordinate System/Select/2", C::CoordSystemSelectFirst + 1, -1, 0,
          [](Frame& f) { f.system[0] = f.system[1] = f.system[2] = 0; f.rotation = 0; f.systemNumber = 2; } },
        { "Work Position/To Zero", C::WorkToZero, -1, 0,
          [](Frame& f) { f.work[0] = f.work[1] = f.work[2] = unchecked; f.reads[0] = f.reads[1] = f.reads[2] = 0; } },
        { "Work Position/Axis To Zero/Z", C::WorkToZero + 4 + 2, -1, 0, [](Frame& f) { f.work[2] = unchecked; f.reads[2] = 0; } },
        { "Work Position/To Value Z 3", C::WorkToValue, 2, 3, [](Frame& f) { f.work[2] = unchecked; f.reads[2] = 3; } },
        { "Work Offset/To Zero", C::OffsetToZero, -1, 0, [](Frame& f) { f.work[0] = f.work[1] = f.work[2] = 0; } },
        { "Work Offset/Axis To Zero/Y", C::OffsetToZero + 4 + 1, -1, 0, [](Frame& f) { f.work[1] = 0; } },
        { "Work Offset/To Value X 3", C::OffsetToValue, 0, 3, [](Frame& f) { f.work[0] = 3; } },
        { "Tool Offset/To Zero", C::ToolOffsetToZero, -1, 0, [](Frame& f) { f.tool[2] = 0; } },
        { "Tool Offset/Axis To Zero/Z", C::ToolOffsetToZero + 4 + 2, -1, 0, [](Frame& f) { f.tool[2] = 0; } },
        { "Tool Offset/To Value Z 1.5", C::ToolOffsetToValue, 2, 1.5, [](Frame& f) { f.tool[2] = 1.5; } },
        { "Absolute Position/To Zero", C::AbsoluteToZero, -1, 0,
          [](Frame& f) { f.machine[0] = f.machine[1] = f.machine[2] = 0; } },
        { "Absolute Position/Axis To Zero/Y", C::AbsoluteToZero + 4 + 1, -1, 0, [](Frame& f) { f.machine[1] = 0; } },
        { "Absolute Position/To Value X 12", C::AbsoluteToValue, 0, 12, [](Frame& f) { f.machine[0] = 12; } },
        { "Absolute Position/To G28", C::AbsoluteToG28, -1, 0,
          [](Frame& f) { f.machine[0] = 15; f.machine[1] = f.machine[2] = 0; } },
        { "Absolute Position/As G28", C::AbsoluteAsG28, -1, 0, [](Frame& f) { f.home1X = 40; } },
    };
    struct Mode { const char* code; int units, distance; };
    for (const Mode mode : { Mode { "G90", 0, 0 }, Mode { "G91", 0, 1 }, Mode { "G20 G91", 1, 1 }, Mode { "G20", 1, 0 } })
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " from " + mode.code);
            for (const char* text : setUp) RunCode(text);
            const Frame start = Now();
            ASSERT_NEAR(start.reads[0], 1, 1e-9) << "the set-up's G92";
            ASSERT_NEAR(start.reads[2], -10, 1e-9);
            RunCode(mode.code);
            Execute(c);
            ASSERT_TRUE(m.Alerts().empty()) << m.Alerts().front();
            Frame want = before;
            for (int i = 0; i < 3; ++i) want.work[i] = start.work[i];
            c.change(want);
            const Frame got = Now();
            for (int i = 0; i < 3; ++i)
            {
                const char axis = Axis::Letters[i];
                EXPECT_NEAR(got.machine[i], want.machine[i], 1e-6) << "machine " << axis;
                EXPECT_NEAR(got.system[i], want.system[i], 1e-6) << "coordinate system " << axis;
                if (!std::isnan(want.work[i])) EXPECT_NEAR(got.work[i], want.work[i], 1e-6) << "G92 offset " << axis;
                if (!std::isnan(want.reads[i])) EXPECT_NEAR(got.reads[i], want.reads[i], 1e-6) << "work position " << axis;
                EXPECT_NEAR(got.tool[i], want.tool[i], 1e-6) << "tool offset " << axis;
            }
            EXPECT_NEAR(got.rotation, want.rotation, 1e-9);
            EXPECT_NEAR(got.home1X, want.home1X, 1e-6);
            EXPECT_EQ(got.systemNumber, want.systemNumber);
            const ModalState& after = Interpreter::InterpreterInstance->state.modal;
            EXPECT_EQ(after.units, mode.units);
            EXPECT_EQ(after.distanceMode, mode.distance);
            EXPECT_EQ(after.distanceModeABC, mode.distance);
        }
}

// A profile keeps the script it was given: the bare line an earlier release
// wrote there is taken for the old default and replaced, a text of the
// operator's own is run as it is.
TEST_F(PositionScripts, AnEarlierDefaultInTheProfileIsReplacedAndTheOperatorsOwnKept)
{
    const juce::File file = ItemScripts::GetScriptFile(command->GetItem(C::CoordSystemAxisToZeroFirst));
    ASSERT_NE(file, juce::File());
    const Case axisX { "Coordinate System/Axis To Zero/X", C::CoordSystemAxisToZeroFirst, -1, 0, nullptr };
    struct Text { const char* text; double x; };
    for (const Text t : { Text { "G10 L2 P#<_coord_system_num> X0\r\n", 0.0 },
                          Text { "G10 L2 P#<_coord_system_num> X0\n", 0.0 },
                          Text { "G10 L2 P#<_coord_system_num> X0\r\n(mine)\r\n", 10.0 } })
    {
        SCOPED_TRACE(t.text);
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText(t.text));
        RunCode("G21 G90 G54 G10 L2 P1 X10\nG91\n");
        Execute(axisX);
        EXPECT_NEAR(Now().system[0], t.x, 1e-9);
        const juce::String kept = file.loadFileAsString();
        EXPECT_EQ(kept.contains("(mine)"), t.x != 0.0);
        EXPECT_EQ(kept.contains("M70"), t.x == 0.0);
    }
}
