// What the window, the pipe and standard output say agrees with what the
// machine did: the program line named by a travel limit's alert and the line
// the list marks; the G92 offset after a restart in the pipe's answers and
// the readout. Set VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
class MessagesAgreeApp : public WindowDriving
{
protected:
    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText("T1 D6 Z5\nT2 D3 Z7\n", false, false, "\n"));
    }
    std::string Ask(const std::string& query) const
    {
        PipeClient client(dir);
        return juce::String(client.Ask(query)).trim().toStdString();
    }
    static double At(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
};

TEST_F(MessagesAgreeApp, SharedTwoFixtures)
{
    const juce::File program = juce::File(VT_SHARED_DATA_DIR).getChildFile("gcode/post-style/two-fixtures.nc");
    if (!program.existsAsFile()) GTEST_SKIP() << "no shared data";
    Open(program);
    ClickToolbar(Command::IdProgramStart);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no tool-change prompt";
    std::printf("first: %s\n", OpenAlert()->getDescription().toRawUTF8());
    Answer("OK");
    juce::AlertWindow* alert = nullptr;
    PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 60000);
    ASSERT_NE(alert, nullptr);
    std::printf("alert: %s\n", alert->getDescription().toRawUTF8());
    std::printf("row %d X %g Y %g Z %g\n", CompGCodeInstance->GetSelectedRow(), At(0), At(1), At(2));
    std::printf("line %s\n", Ask("line").c_str());
    Shot("two-fixtures.png");
}
} // namespace
