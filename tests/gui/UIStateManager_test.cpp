// The user-interface tick's input-bound commands: they fire on a rising edge
// of the controller input, in id order; stop commands fire whatever else is
// going on, the others wait until the form is free again.
#include "gui/MainForm.h"
#include "gui/UIStateManager.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandExports.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include <gtest/gtest.h>
#include <atomic>

namespace
{
// Reports the test's input word as the controller's status.
struct InputController final : ControllerBase
{
    explicit InputController(ControllerState& s) : state(s) {}
    bool Open() override { open = true; return true; }
    void Close() override { open = false; }
    bool IsOpen() override { return open; }
    int32_t Update(int32_t) override
    {
        ControllerStatus& w = state.Working();
        w.statusValid = valid.load();
        w.inputs = (uint16_t) inputs.load();
        return 1;
    }
    ControllerState& state;
    bool open = false;
    static std::atomic<int> inputs;
    static std::atomic<bool> valid;
};
std::atomic<int> InputController::inputs { 0 };
std::atomic<bool> InputController::valid { true };

std::vector<int> fired;
void Hook(int id) { fired.push_back(id); }

class InputBindings : public ::testing::Test
{
protected:
    ControllerState state;
    Command command { Command::KeyMap {} };
    UIStateManager manager;

    void SetUp() override
    {
        InputController::inputs = 0;
        InputController::valid = true;
        ControllerStateInstance = &state;
        CommandInstance = &command;
        state.OpenWith(std::make_unique<InputController>(state));
        command.SetExecuteHook(&Hook);
        fired.clear();
    }
    void TearDown() override
    {
        CommandInstance = nullptr;
        ControllerStateInstance = nullptr;
    }
    // Ids without a handler of their own: only the hook sees them run.
    void Bind(int id, int pin, bool enabled = true)
    {
        command.GetItem(id)->inputPin = pin;
        command.GetItem(id)->enabled = enabled;
        manager.RequestRebuild();
    }
    void Tick(int inputs)
    {
        InputController::inputs = inputs;
        state.UpdateNow();
        manager.Tick();
    }
};
}

TEST_F(InputBindings, AHeldInputFiresOnceAndAgainOnlyAfterGoingLow)
{
    Bind(1141, 257);
    Tick(1);
    Tick(1);
    EXPECT_EQ(fired, std::vector<int> { 1141 });
    Tick(0);
    Tick(1);
    EXPECT_EQ(fired, (std::vector<int> { 1141, 1141 }));
}

TEST_F(InputBindings, CommandsOnOneInputRunInIdOrderAndOthersStayQuiet)
{
    Bind(1141, 258);
    Bind(1140, 258);
    Bind(1139, 257);
    Tick(2);
    EXPECT_EQ(fired, (std::vector<int> { 1140, 1141 }));
}

TEST_F(InputBindings, ADisabledCommandConsumesItsEdge)
{
    Bind(1141, 257, false);
    Tick(1);
    command.GetItem(1141)->enabled = true;
    Tick(1);
    EXPECT_TRUE(fired.empty());
}

TEST_F(InputBindings, WithoutAValidStatusEveryInputIsLow)
{
    Bind(1141, 257);
    InputController::valid = false;
    Tick(1);
    EXPECT_TRUE(fired.empty());
    InputController::valid = true;
    Tick(1);
    EXPECT_EQ(fired, std::vector<int> { 1141 });
}

TEST_F(InputBindings, JogCommandsAreLeftToTheEngine)
{
    Bind(1144, 257);
    Bind(1187, 258);
    Tick(3);
    EXPECT_TRUE(fired.empty());
}

// A stop button must act while the form is busy; another command's edge is
// kept and fires once the form is free, if its input is still up.
TEST_F(InputBindings, StopFiresWhileBusyOtherEdgesWait)
{
    MainForm form;
    MainFormInstance = &form;
    Bind(229, 257);
    Bind(1141, 258);
    Bind(1140, 259);
    form.SetBusy(true);
    Tick(1 | 2 | 4);
    EXPECT_EQ(fired, std::vector<int> { 229 });
    Tick(1 | 2);   // 1140's input went low while waiting
    form.SetBusy(false);
    command.GetItem(1141)->enabled = true;
    Tick(1 | 2);
    EXPECT_EQ(fired, (std::vector<int> { 229, 1141 }));
    MainFormInstance = nullptr;
}
