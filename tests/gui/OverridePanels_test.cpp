// The feed and spindle panels against a running headless machine: their
// buttons change the factors the planner and the controller driver read,
// and a factor changed elsewhere shows at the next refresh.
#include "../motion/EngineTestMachine.h"
#include "command/dispatch/Command.h"
#include "core/SettingsData.h"
#include "gui/panels/Comp_FeedPanel.h"
#include "gui/panels/Comp_SpindlePanel.h"
#include <gtest/gtest.h>

namespace
{
// Notes the immediate spindle calls and passes every call on to the recorder, so the machine
// behaves as it would without it.
class SpindleWatch final : public RecordingController
{
public:
    using RecordingController::RecordingController;
    int32_t Spindle(int32_t slot, int32_t direction, bool immediate, float speed) override
    {
        if (immediate)
        {
            // The direction is stored before the count goes up, so a test that has seen the new
            // count also reads the direction belonging to it.
            lastDirection = direction;
            ++requests;
        }
        return RecordingController::Spindle(slot, direction, immediate, speed);
    }
    // Atomic because the test polls them while the calls may come in on another thread.
    std::atomic<int> requests { 0 }, lastDirection { 0 };
};

struct OverridePanels : ::testing::Test
{
    SettingsData saved = SettingsDataInstance;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    void TearDown() override
    {
        SettingsDataInstance.speedFeedOverride = saved.speedFeedOverride;
        SettingsDataInstance.speedSpindleOverride = saved.speedSpindleOverride;
    }
    // Puts the panel on the desktop as a window of its own, with the height that has room for the
    // override row.
    static void Show(juce::Component& c)
    {
        c.setSize(400, 77);
        c.addToDesktop(0);
        c.setVisible(true);
    }
    static void Click(juce::Button& b)
    {
        // triggerClick only posts the click, so the message loop has to run before its effect can
        // be checked.
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
};
}

TEST_F(OverridePanels, RowOpensOnlyAwayFromAHundredPercent)
{
    // 0.995 is close enough to 1 to keep the row closed at 44, while 1.2 and 0.5 open it to 77.
    // The factor is set before the panel is built.
    struct Case { double factor; int height; } cases[] = { { 1.0, 44 }, { 0.995, 44 }, { 1.2, 77 }, { 0.5, 77 } };
    for (const Case& c : cases)
    {
        SettingsDataInstance.speedFeedOverride = c.factor;
        Comp_FeedPanel panel;
        EXPECT_EQ(panel.GetPreferredHeight(), c.height) << c.factor;
    }
}

TEST_F(OverridePanels, FeedButtonsChangeTheSettingAndCommandsShowOnThePanel)
{
    SettingsDataInstance.speedFeedOverride = 1.0;
    Comp_FeedPanel panel;
    Show(panel);
    // A factor of 1.0 starts with the row closed, so it is opened before its button is clicked.
    panel.SetOverrideVisible(true);
    Click(panel.GetIncreaseButton());
    EXPECT_DOUBLE_EQ(SettingsDataInstance.speedFeedOverride, 1.1);
    // A command, a key or the pipe changed it: the next refresh shows it.
    SettingsDataInstance.speedFeedOverride = 0.5;
    // The refresh may only read. The last check makes sure that it did not write the panel's
    // former 1.1 back over the new 0.5.
    panel.UpdateState();
    EXPECT_DOUBLE_EQ(panel.GetOverride(), 0.5);
    EXPECT_EQ(panel.GetPercentText(), "50.0%");
    EXPECT_DOUBLE_EQ(SettingsDataInstance.speedFeedOverride, 0.5);
}

TEST_F(OverridePanels, SpindleChangeIsSentToAConnectedController)
{
    EngineTestMachine m;
    ASSERT_TRUE(m.started);
    SettingsDataInstance.speedSpindleOverride = 1.0;
    Comp_SpindlePanel panel;
    Show(panel);
    // No controller is open yet, so this covers storing the factor without a connection. It also
    // leaves 1.1, which makes the later reset a real change.
    Click(panel.GetIncreaseButton());
    EXPECT_DOUBLE_EQ(SettingsDataInstance.speedSpindleOverride, 1.1) << "disconnected: stored only";

    auto watch = std::make_unique<SpindleWatch>(*ControllerStateInstance, m.Path("run.csv"), m.Path("run.calls"));
    // Taken before the move, since the unique_ptr is empty afterwards. It stays usable as long as
    // the machine keeps the controller.
    SpindleWatch* spindle = watch.get();
    m.OpenController(std::move(watch));
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return Command::IsControllerReady(); }));
    // The spindle turns counter-clockwise.
    ASSERT_TRUE(EngineTestMachine::WaitFor([&] {
        // Each round of the wait pushes a new command, which is handed over to the engine and not
        // deleted here, until the snapshot shows the spindle turning.
        auto* running = new MotionCmd::Data();
        running->type = MotionCmd::Spindle;
        running->spindle.direction = -1;
        running->spindle.rpm = 5000;
        running->spindle.flag = 1;
        running->line = -1;
        MotionEngineInstance->PushImmediate(running);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ControllerStateInstance->Snapshot().spindle < 0;
    }, 5000));
    // The pushes above were counted as well, so the count is taken and the direction cleared just
    // before the click. Only a later request can then pass.
    const int before = spindle->requests;
    spindle->lastDirection = 0;
    Click(panel.GetResetButton());
    EXPECT_DOUBLE_EQ(SettingsDataInstance.speedSpindleOverride, 1.0);
    EXPECT_TRUE(EngineTestMachine::WaitFor([&] { return spindle->requests > before; }, 3000));
    EXPECT_EQ(spindle->lastDirection, -1) << "sent again with the running direction";
}
