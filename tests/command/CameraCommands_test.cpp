// The camera offset commands through the dispatcher, on the real engine with
// the recording controller.
#include "../motion/EngineTestMachine.h"
#include "command/Command.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
class CameraCommands : public ::testing::Test
{
protected:
    SavedSettings saved;
    EngineTestMachine m;
    std::unique_ptr<Command> command;

    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        m.OpenRecorder();
        command = std::make_unique<Command>(Command::KeyMap {});
    }
    void TearDown() override
    {
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        command.reset();
    }
    void MoveTo(const char* text)
    {
        const int done = EngineTestMachine::completions;
        ASSERT_TRUE(MotionEngineInstance->RunCode(text, &EngineTestMachine::OnCompleted));
        ASSERT_TRUE(m.WaitCompleted(done + 1));
        EngineTestMachine::WaitFor([] { return ControllerStateInstance->Snapshot().bufferEmpty; });
    }
    static std::vector<double> Offset(const double* o) { return { o[0], o[1], o[2] }; }
};
}

TEST_F(CameraCommands, ReadStoresTheMarksDistanceAndTheCurrentZ)
{
    MoveTo("G0 X10 Y20 Z-5");
    command->ExecuteCommand(1014);
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset1), (std::vector<double> { -10, -20, -5 }))
        << "before any mark the mark is zero";

    command->ExecuteCommand(1013);
    MoveTo("G0 X12.5 Y17 Z-1");
    command->ExecuteCommand(1015);
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset2), (std::vector<double> { -2.5, 3, -1 }));
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset1), (std::vector<double> { -10, -20, -5 }));
}

TEST_F(CameraCommands, AnUnknownPositionStoresZero)
{
    MoveTo("G0 X10 Y20 Z-5");
    command->ExecuteCommand(1013);
    SettingsDataInstance.cameraOffset2[0] = 7;
    ControllerStateInstance->Close();   // no position is known without a controller
    EXPECT_EQ(command->ExecuteCommand(1015), 1);
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset2), (std::vector<double> { 0, 0, 0 }));
}

TEST_F(CameraCommands, CalibrateScaleFollowsTheSlider)
{
    SettingsDataInstance.displayCamSld = 250;
    EXPECT_EQ(command->ExecuteCommand(1018), 1);
    EXPECT_DOUBLE_EQ(SettingsDataInstance.displayCamScale, 25.0);
    SettingsDataInstance.displayCamSld = 100;
    EXPECT_EQ(command->ExecuteCommand(1017), 1) << "Set Offset has nothing to do";
    EXPECT_DOUBLE_EQ(SettingsDataInstance.displayCamScale, 25.0);
}
