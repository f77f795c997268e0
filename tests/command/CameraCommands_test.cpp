// The camera offset commands through the dispatcher, on the real engine with
// the recording controller.
#include "CommandTest.h"
#include "LogCapture.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class CameraCommands : public CommandTest
{
protected:
    void SetUp() override
    {
        // Under a display a refused Read shows a message box: without a
        // factory the framework installs no X error handler, and the first
        // harmless X error would end the test program.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        ASSERT_TRUE(m.started);
        m.OpenRecorder();
        stopRunOnTearDown = false;
        MakeCommand(false);
    }
    void TearDown() override
    {
        // Under a display a Read that is refused also shows a message box.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        Pump(20);
        CommandTest::TearDown();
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
    command->ExecuteCommand(1013);
    MoveTo("G0 X12.5 Y17 Z-1");
    command->ExecuteCommand(1015);
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset2), (std::vector<double> { -2.5, 3, -1 }));
    MoveTo("G0 X0 Y0 Z-3");
    command->ExecuteCommand(1014);
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset1), (std::vector<double> { 10, 20, -3 }));
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset2), (std::vector<double> { -2.5, 3, -1 }));
}

// A Read with nothing to measure from keeps the offset the user has and says
// why: before any Mark, and while the machine position is not known.
TEST_F(CameraCommands, AReadWithoutMarkOrPositionKeepsTheOffsetAndSaysWhy)
{
    const double kept[3] = { 7, -8, 9 };
    std::copy(kept, kept + 3, SettingsDataInstance.cameraOffset1);
    std::copy(kept, kept + 3, SettingsDataInstance.cameraOffset2);
    LogCapture log;
    MoveTo("G0 X10 Y20 Z-5");
    EXPECT_EQ(command->ExecuteCommand(1014), 1);
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset1), (std::vector<double> { 7, -8, 9 })) << "no mark yet";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("No camera mark yet"), std::string::npos) << log.lines[0];

    command->ExecuteCommand(1013);
    ControllerStateInstance->Close();   // no position is known without a controller
    EXPECT_EQ(command->ExecuteCommand(1015), 1);
    EXPECT_EQ(Offset(SettingsDataInstance.cameraOffset2), (std::vector<double> { 7, -8, 9 })) << "position unknown";
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("The machine position is not known"), std::string::npos) << log.lines[1];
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
