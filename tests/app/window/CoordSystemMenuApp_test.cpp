// Machine > Coordinate System chosen from the menu with incremental distance
// mode in force, on the simulator: the command sets the active system's
// offset (not adds to it), the work readout and the profile's coordinate
// system file show it, and the machine is still in G91 afterwards. Set
// VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "core/SettingsData.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_PositionTab.h"
#include "interpreter/state/ModalState.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>

namespace
{
class CoordSystemMenuApp : public AppWindowTest
{
protected:
    void PrepareProfile() override
    {
        SettingsDataInstance.displayNumberOfDecimals = 3;
        SettingsDataInstance.units = 0;
    }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double Machine(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    static Comp_PositionPanel& WorkPanel(int axis)
    {
        Comp_PositionTab& tabs = MainFormInstance->GetLayoutMain().GetLayoutMainLeft().GetPositionTab();
        tabs.setCurrentTabIndex(0);
        return *tabs.GetWorkPage().GetPanel(axis);
    }
    // The line of system 1 (G54) in the profile's coordinate system file.
    static juce::String SystemLine()
    {
        juce::StringArray lines;
        lines.addLines(Command::GetProfileFolder().getChildFile("CoordinateSystem.txt").loadFileAsString());
        for (const juce::String& line : lines)
            if (line.startsWith("N1 ")) return line;
        return {};
    }
    void Mdi(const juce::String& line)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), line);
        Pump(300);
        ASSERT_TRUE(PumpUntil(AtRest, 10000)) << line;
    }
};
}

// Before, the bare G10 L2 of Axis To Zero added 0 to the offset under G91:
// the system's X stayed at 12 and the readout went on reading 8.
TEST_F(CoordSystemMenuApp, AxisToZeroXSetsTheOffsetUnderG91AndLeavesG91)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "the menu's window takes real clicks only";
    Mdi("G21 G90 G54 G92.1");
    Mdi("G0 X20 Y10");
    Mdi("G10 L2 P1 X12 Y3");
    Mdi("G91");
    ASSERT_TRUE(PumpUntil([] { return WorkPanel(0).GetValueText() == "8.000"; }, 5000)) << WorkPanel(0).GetValueText();
    ASSERT_TRUE(SystemLine().startsWith("N1 X12.0 Y3.0 ")) << SystemLine();

    juce::Component* x = OpenSubmenu("Machine", "Coordinate System", "Axis To Zero");
    ASSERT_NE(x, nullptr) << "no Coordinate System > Axis To Zero";
    const juce::Point<int> at = x->localPointToGlobal(x->getLocalBounds().getCentre());
    std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " > /dev/null 2>&1").toRawUTF8());
    ASSERT_TRUE(PumpUntil([] { return MenuItem("X") != nullptr; }, 3000)) << "the Axis To Zero submenu did not open";
    Shot("coordinate-system-axis-to-zero-menu.png");
    ClickMenuItem(*MenuItem("X"));
    ASSERT_TRUE(PumpUntil([] { return WorkPanel(0).GetValueText() == "20.000"; }, 10000))
        << "the system's zero lies at the machine's zero: " << WorkPanel(0).GetValueText();
    ASSERT_TRUE(PumpUntil(AtRest));
    Shot("coordinate-system-axis-to-zero-after.png");
    EXPECT_EQ(WorkPanel(1).GetValueText(), "7.000") << "Y keeps its offset";
    EXPECT_NEAR(Machine(0), 20.0, 1e-9) << "nothing moved";
    EXPECT_TRUE(SystemLine().startsWith("N1 X0.0 Y3.0 ")) << SystemLine();

    // G91 is still in force: an axis word moves by that much.
    ModalState modal;
    ASSERT_TRUE(Command::ReadModalState(modal));
    EXPECT_EQ(modal.distanceMode, 1);
    Mdi("G0 X1");
    EXPECT_NEAR(Machine(0), 21.0, 1e-6);
}
