// Home and Measure leave the modes a move goes by as they found them, driven
// through the window with the toolbar's buttons on the network controller
// stand-in, whose probe and home switch trip: the program started after Home,
// and the bare MDI move after a Measure, cut at the feed of before. Sampled on
// the stand-in's own position. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgGCode.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <string>

namespace
{
namespace C = CommandId;

class ScriptModesApp : public AppWindowTest
{
protected:
    static constexpr int leftToolbar = 1;
    static constexpr double stepsPerMm = 100.0;

    void PrepareProfile() override
    {
        // Axes that reach the traverse speed within a millimetre: a rapid
        // over 10 mm takes a third of the second the feed takes.
        SettingsData& s = SettingsDataInstance;
        for (int axis = 0; axis < 3; ++axis) s.motorMaxAcceleration[axis] = s.motorMaxDeceleration[axis] = 1000.0;
        s.motionMaxAcceleration = s.motionMaxDeceleration = 1000.0;
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double FakeX(const FakeUdpController& fake)
    {
        int32_t steps[9] = {};
        fake.Position(steps);
        return steps[0] / stepsPerMm;
    }

    std::string Ask(const std::string& query) const
    {
        PipeClient client(dir);
        return client.Ask(query);
    }
    double Param(const char* name) const { return std::atof(Ask(std::string("param ") + name).c_str()); }

    /// A line that `moves` is seen running before its end is waited for; one
    /// that only sets modes may be over before the first look, and the caller
    /// checks its modes instead.
    static void Mdi(const char* text, bool moves = true)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), text);
        if (moves)
        {
            ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << text << " did not run";
        }
        ASSERT_TRUE(PumpUntil(AtRest, 20000)) << text << " did not end";
    }

    /// A toolbar button's command, once the machine has come to rest after it.
    static void ClickAndWait(int id, int bar)
    {
        ClickToolbar(id, bar);
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << id << " ran nothing";
        ASSERT_TRUE(PumpUntil(AtRest, 20000)) << id << " did not end";
        Pump(200);
    }

    /// How long X took for the 10 mm from `from`, in ms, for the move that
    /// `go` starts, sampled on the stand-in while the window runs: 1 s at
    /// F600, about 0.3 s at the traverse speed. From the last sample still at
    /// the start (before `go` at the latest) to the first at the end, so a
    /// busy machine that samples late lengthens the time, never shortens it.
    static double TimeForTenMm(const FakeUdpController& fake, double from, const std::function<void()>& go)
    {
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        double still = 0, arrived = -1;
        go();
        PumpUntil([&] {
            const double t = juce::Time::getMillisecondCounterHiRes() - t0;
            const double x = FakeX(fake);
            if (x <= from + 0.05) still = t;
            if (arrived < 0 && x >= from + 9.95) arrived = t;
            return arrived >= 0 && AtRest();
        }, 20000);
        EXPECT_GE(arrived, 0.0) << "X did not arrive";
        // Kept in the test's XML report: the figure the bound is checked on.
        static int moves = 0;
        RecordProperty("msForTenMm" + std::to_string(++moves), std::to_string(arrived - still));
        return arrived - still;
    }
};
}

// G1 F600 in force, then Home (X towards its plus switch), then a program
// whose first line is a bare X: it cuts at 600 mm/min as it would have
// without Home. Before, Home's last G0 stayed, and the program's first cut
// went at the traverse speed.
TEST_F(ScriptModesApp, AProgramStartedAfterHomeCutsAtTheFeedOfBefore)
{
    SettingsData& s = SettingsDataInstance;
    s.homeOrder[0] = 1;
    s.homeDir[0] = 1;
    s.refLimitPosPin[0] = 1;
    // The switch 2 mm beyond X 30: a short way to the home position.
    s.motorLimitPos[0] = s.motionLimitPos[0] = 30.0;
    s.homePos[0] = 20.0;
    SettingsHandOut::HandOut();
    FakeUdpController fake;
    ConnectStandIn(fake);
    if (HasFatalFailure()) return;
    Mdi("G21 G90 G1 X10 F600");
    ASSERT_NEAR(FakeX(fake), 10.0, 1e-6);

    const int32_t atSwitch[9] = { 1500, 0, 0, 0, 0, 0, 0, 0, 0 };
    fake.ArmProbe(atSwitch, 200);
    ClickAndWait(C::Home, leftToolbar);
    EXPECT_NEAR(FakeX(fake), 20.0, 1e-6) << "not homed";
    EXPECT_EQ(Param("_motion"), 1.0) << "Home left its own motion mode";
    EXPECT_EQ(Param("_feedspeed"), 600.0);
    EXPECT_EQ(OpenAlert(), nullptr) << (OpenAlert() != nullptr ? OpenAlert()->getDescription() : juce::String());

    Open(Program("after-home.nc", "X30\nM30\n"));
    EXPECT_GT(TimeForTenMm(fake, 20.0, [] { ClickToolbar(C::ProgramStart); }), 800.0)
        << "the program's first cut ran faster than F600";
    Shot("home-then-start.png");
    EXPECT_NEAR(FakeX(fake), 30.0, 1e-6);
    EXPECT_EQ(OpenAlert(), nullptr) << (OpenAlert() != nullptr ? OpenAlert()->getDescription() : juce::String());
}

// G91 G1 F600 in force, then a measure whose probe touches where it starts
// (Work Position > Measure from the toolbar, Measure > Measure Circle Center
// from the menu), then a bare X10 on the MDI line: 10 mm further, at 600
// mm/min. Before, Measure Circle Center left G0, G90 and its own feed: the X
// went to X 10 at the traverse speed.
TEST_F(ScriptModesApp, ABareMdiMoveAfterAMeasureRunsAtTheFeedOfBefore)
{
    struct Case { int id; const char* menuItem; int probes; };
    const Case cases[] = { { C::WorkMeasure, nullptr, 1 }, { C::MeasureCircleCenter, "Measure Circle Center", 4 } };
    SettingsData& s = SettingsDataInstance;
    s.refSensorPin[0] = 1;
    SettingsHandOut::HandOut();
    FakeUdpController fake;
    ConnectStandIn(fake);
    if (HasFatalFailure()) return;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Mdi("G21 G90 G0 X20 Y20 Z0");
        ASSERT_NO_FATAL_FAILURE(Mdi("G91 G1 X0 F600", false));
        ASSERT_TRUE(PumpUntil([this] { return Param("_motion") == 1.0 && Param("_distancemode") == 91.0; }, 5000))
            << "the MDI line was not taken";
        const int32_t whereItStarts[9] = { 2000, 2000, 0, 0, 0, 0, 0, 0, 0 };
        fake.ArmProbe(whereItStarts, 200, c.probes);
        if (c.menuItem == nullptr) ClickAndWait(c.id, leftToolbar);
        else
        {
            juce::Component* item = OpenSubmenu("Machine", "Measure", c.menuItem);
            ASSERT_NE(item, nullptr) << "no Machine > Measure > " << c.menuItem;
            ClickMenuItem(*item);
            // The script's own dialog, without fields: OK starts the measure.
            ASSERT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() != nullptr; }, 5000)) << "no dialog";
            juce::Button* ok = ButtonOf(*OnScreen<Form_DlgGCode>(), "OK");
            ASSERT_NE(ok, nullptr);
            ClickCentre(*ok);
            ASSERT_TRUE(PumpUntil(AtRest, 20000)) << "it did not end";
            Pump(200);
        }
        EXPECT_EQ(Param("_motion"), 1.0) << "the measure left its own motion mode";
        EXPECT_EQ(Param("_feedspeed"), 600.0);
        EXPECT_EQ(Param("_distancemode"), 91.0) << "not incremental any more";
        EXPECT_EQ(OpenAlert(), nullptr) << (OpenAlert() != nullptr ? OpenAlert()->getDescription() : juce::String());

        const double from = FakeX(fake);
        EXPECT_GT(TimeForTenMm(fake, from, [] { TypeLine(CompGCodeInstance->GetMDI(), "X10"); }), 800.0)
            << "the bare X ran faster than F600";
        Shot("measure-then-mdi.png");
        EXPECT_NEAR(FakeX(fake), from + 10.0, 1e-6);
        EXPECT_EQ(OpenAlert(), nullptr) << (OpenAlert() != nullptr ? OpenAlert()->getDescription() : juce::String());
    }
}
