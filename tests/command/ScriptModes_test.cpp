// Every built-in command that moves by a script (Home, the probing and
// measuring commands, the tool change with a moving M6 script, the profile's
// own scripts) leaves the modes a move goes by as it found them: the next
// bare MDI move runs as it would have before the command. On the real engine
// with a recording controller whose probe and switches trip.
#include "ProfileCommandTest.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "core/SettingsData.h"
#include "motion/engine/MachineInterpreter.h"
#include "record/MotionCtrl.h"
#include "record/RecordInstances.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace C = CommandId;

// The machine the probing and homing commands need: a probe or homing move
// trips once it has gone 5 mm (a wall, a bore's side, a switch), or going
// down, once it reaches the surface at machine Z -2 (the surface scan probes
// it again and again).
class TrippingRecorder final : public RecordingController
{
public:
    static constexpr double surfaceZ = -2.0;

    TrippingRecorder(ControllerState& state, const std::string& points, const std::string& calls)
        : RecordingController(state, points, calls)
    {
        SetCycleHook([this](int64_t) { OnCycle(); });
    }
    int32_t Probe(int32_t slot, int32_t probeKind) override
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        for (int i = 0; i < 3; ++i) armedAt[i] = s.machinePos[i];
        armedKind = probeKind;
        return RecordingController::Probe(slot, probeKind);
    }
    std::atomic<int> trips { 0 };
    /// The fastest X went since the last call, mm/min, over spans of `span`
    /// cycles (long enough that the motors' steps do not count).
    double TakeFastest()
    {
        const double cycle = SettingsDataInstance.cycleTime;
        restart = true;
        return fastestSpan.exchange(0.0) / (span * cycle) * 60.0;
    }

private:
    static constexpr int span = 50;
    void OnCycle()
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        // Spans begin after the call: what moved before it does not count.
        if (restart.exchange(false)) seen = 0;
        const double moved = std::fabs(s.machinePos[0] - pastX[next]);
        if (++seen > span && moved > fastestSpan.load()) fastestSpan = moved;
        pastX[next] = s.machinePos[0];
        next = (next + 1) % span;
        if (armedKind != 0) TripWhenThere(s);
    }
    void TripWhenThere(const ControllerStatus& s)
    {
        const double moved = std::hypot(s.machinePos[0] - armedAt[0], s.machinePos[1] - armedAt[1],
                                        s.machinePos[2] - armedAt[2]);
        const bool down = s.machinePos[2] < armedAt[2] - 1e-9;
        if (down ? s.machinePos[2] > surfaceZ : moved < 5.0) return;
        // A homing switch is a signal; a probe's trip captures the position.
        MotionCtrlInstance->SetCtrlAbort(armedKind == 1 ? 122u : 201u);
        armedKind = 0;
        ++trips;
    }
    int armedKind = 0;
    double armedAt[3] = {};
    double pastX[span] = {};
    int next = 0;
    int64_t seen = 0;
    std::atomic<double> fastestSpan { 0.0 };
    std::atomic<bool> restart { false };
};

class ScriptModes : public ProfileCommandTest
{
protected:
    TrippingRecorder* rec = nullptr;

    void OpenController() override
    {
        auto c = std::make_unique<TrippingRecorder>(*ControllerStateInstance, m.Path("run.csv"), m.Path("run.calls"));
        rec = c.get();
        m.OpenController(std::move(c));
    }
    void SetUp() override
    {
        ProfileCommandTest::SetUp();
        if (HasFatalFailure()) return;
        SettingsData& s = SettingsDataInstance;
        s.speedProbe = 600.0;
        s.speedHome = 600.0;
        // Axes that reach the traverse speed within a millimetre: a rapid is
        // four times as fast as the feed of the bare moves.
        for (int axis = 0; axis < 3; ++axis) s.motorMaxAcceleration[axis] = s.motorMaxDeceleration[axis] = 1000.0;
        s.motionMaxAcceleration = s.motionMaxDeceleration = 1000.0;
        s.refSensorPin[0] = 1;
        SettingsHandOut::HandOut();
        // The profile's "Scripts" folder is where the M-code scripts are
        // looked for, as in the application.
        MachineInterpreter::ApplySettings(Command::GetProfileFolder());
        command->RefreshAll();
    }
    juce::File Script(const char* name) const { return m.dir.getChildFile("Profile/Scripts").getChildFile(name); }

    static bool AtRest()
    {
        return MotionEngineInstance->GetState() == 0 && ControllerStateInstance->Snapshot().bufferEmpty;
    }
    void Mdi(const char* text)
    {
        ASSERT_TRUE(EngineTestMachine::WaitFor(AtRest));
        ASSERT_TRUE(MotionEngineInstance->RunCode(text, nullptr)) << text;
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() != 0; }, 300);
        ASSERT_TRUE(EngineTestMachine::WaitFor(AtRest, 30000)) << text;
    }
    void Run(int id)
    {
        SettingsHandOut::HandOut();
        command->RefreshAll();
        ASSERT_TRUE(command->GetItem(id)->enabled) << id;
        command->ExecuteCommand(id, nullptr, 0);
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() != 0; }, 300);
        ASSERT_TRUE(EngineTestMachine::WaitFor(AtRest, 60000)) << "the command did not end";
        Pump(20);
    }
    static double X() { return ControllerStateInstance->Snapshot().machinePos[0]; }
};

struct Case
{
    const char* name;
    int id;
    int trips;                      ///< probes and switches the script meets
    void (*prepare)(SettingsData&);
    const char* script;             ///< the profile's own script for the command, if any
    const char* scriptName;
};

void HomeX(SettingsData& s)
{
    s.homeOrder[0] = 1;
    s.homeDir[0] = 1;
    s.refLimitPosPin[0] = 1;
    s.homePos[0] = 100.0;
}
void HomeZThenX(SettingsData& s)
{
    HomeX(s);
    s.homeOrder[0] = 2;
    s.homeOrder[2] = 1;
    s.homeDir[2] = 1;
    s.refLimitPosPin[2] = 3;
    s.homePos[2] = 30.0;
}
void Nothing(SettingsData&) {}
}

// Before: G91 G1 F600 in force, X at 50. After each command the motion mode,
// the feed, the feed mode and the distance mode are those of before, and a
// bare X10 moves 10 mm further at 600 mm/min (a second, 1000 cycles of the
// controller's clock), not at rapid or as a probe, and not to X 10. Before,
// Home left G0 (the bare X rapided), a Measure left G38.2 and G90 (the bare X
// probed, to X 10), a moving tool change left G0.
TEST_F(ScriptModes, EveryCommandsScriptLeavesTheModesOfTheNextBareMove)
{
    const Case cases[] = {
        { "Home, X", C::Home, 1, HomeX, nullptr, nullptr },
        { "Home, Z then X", C::Home, 2, HomeZThenX, nullptr, nullptr },
        { "Home, the profile's own script", C::Home, 0, Nothing, "G90 G0 X20 F3000\n", "_Home.gcode" },
        { "Work Position > Measure", C::WorkMeasure, 1, Nothing, nullptr, nullptr },
        { "Tool Offset > Measure", C::ToolOffsetMeasure, 1, Nothing, nullptr, nullptr },
        { "Measure Coordinate System", C::MeasureCoordSystem, 4, Nothing, nullptr, nullptr },
        { "Measure Work Offset", C::MeasureWorkOffset, 4, Nothing, nullptr, nullptr },
        { "Measure Circle Center", C::MeasureCircleCenter, 4, Nothing, nullptr, nullptr },
        { "Measure Surface", C::MeasureSurface, 64, Nothing, nullptr, nullptr },
        { "Tool change, a moving M6 script", C::ToolChangeFirst + 2, 0, Nothing,
          "G90 G53 G0 Z30\nM6\nG53 G0 Z5\n", "M6.gcode" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SavedSettings kept;
        c.prepare(SettingsDataInstance);
        if (c.script != nullptr)
        {
            ASSERT_TRUE(Script(c.scriptName).getParentDirectory().createDirectory());
            ASSERT_TRUE(Script(c.scriptName).replaceWithText(c.script));
        }
        // A measure before has moved and turned the coordinate system (and
        // left G91 in force, as it found it).
        Mdi("G90 G10 L2 P1 X0 Y0 Z0 R0");
        Mdi("G92.1");
        Mdi("G21 G90 G54 G49 G0 X50 Y50 Z0");
        Mdi("G91 G1 F600");
        const size_t alertsBefore = m.Alerts().size();
        const int tripsBefore = rec->trips;

        ASSERT_NO_FATAL_FAILURE(Run(c.id));
        if (c.script != nullptr && std::string(c.scriptName) == "M6.gcode")
            EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[2], 5.0, 1e-6) << "the M6 script did not run";
        EXPECT_EQ(rec->trips - tripsBefore, c.trips) << "the script did not run as the machine has it";
        const std::vector<std::string> alerts = m.Alerts();
        // Only the messages the scripts show at their end: no error, no limit.
        for (size_t i = alertsBefore; i < alerts.size(); ++i)
            EXPECT_TRUE(alerts[i].rfind("Coordinate system 1 is set to", 0) == 0
                        || alerts[i].rfind("Working position is set to", 0) == 0)
                << alerts[i];
        ModalState after {};
        ASSERT_TRUE(MotionEngineInstance->GetModalState(after));
        EXPECT_EQ(after.motionMode, 10);
        EXPECT_EQ(after.feedMode, 0);
        EXPECT_EQ(after.feedPerMinute, 600.0);
        EXPECT_EQ(after.distanceMode, 1);

        // Along X of the coordinate system, which a measure may have turned
        // (the motors' steps of 0.01 mm round each axis's share).
        const ControllerStatus from = ControllerStateInstance->Snapshot();
        rec->TakeFastest();
        Mdi("X10");
        const double fastest = rec->TakeFastest();
        const ControllerStatus to = ControllerStateInstance->Snapshot();
        EXPECT_NEAR(std::hypot(to.machinePos[0] - from.machinePos[0], to.machinePos[1] - from.machinePos[1]), 10.0, 0.01);
        EXPECT_EQ(to.machinePos[2], from.machinePos[2]);
        EXPECT_NEAR(fastest, 600.0, 15.0) << "the bare X did not move at F600";
        if (c.script != nullptr) ASSERT_TRUE(Script(c.scriptName).deleteFile());
    }
}

// A program's own tool change keeps the modes the program set, also with an
// M6 script that goes absolute and rapids to a change place: the bare X after
// T3 M6 is an incremental feed move of the program's, and the program's own
// G0 at its end stays in force after it (a run gives back nothing). Before,
// the X rapided to X 10 absolute.
TEST_F(ScriptModes, AProgramsOwnToolChangeKeepsItsModes)
{
    ASSERT_TRUE(Script("M6.gcode").getParentDirectory().createDirectory());
    ASSERT_TRUE(Script("M6.gcode").replaceWithText("G90 G53 G0 Z30\nM6\nG53 G0 Z5\n"));
    Mdi("G21 G90 G0 X5 Y0 Z0");
    m.Load("G21 G91 G1 F600\nT3 M6\nX10\nG0\nM2\n");
    rec->TakeFastest();
    ASSERT_TRUE(MotionEngineInstance->Start(EngineTestMachine::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted(1));
    ASSERT_TRUE(EngineTestMachine::WaitFor(AtRest));
    EXPECT_NEAR(X(), 15.0, 1e-6) << "the bare X did not move 10 mm further";
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[2], 5.0, 1e-6) << "the M6 script did not run";
    EXPECT_NEAR(rec->TakeFastest(), 600.0, 15.0) << "the bare X did not move at the program's F600";
    ModalState after {};
    ASSERT_TRUE(MotionEngineInstance->GetModalState(after));
    EXPECT_EQ(after.motionMode, 0) << "the program's own G0";
    EXPECT_EQ(after.distanceMode, 1);
    EXPECT_EQ(after.currentTool, 3);
}
