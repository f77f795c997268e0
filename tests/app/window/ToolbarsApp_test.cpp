// The toolbars in the running application: built from the profile's button
// files (a line that cannot be used is logged with its number and the rest
// kept), a click runs the button's command, and the buttons follow the
// command state as the machine state changes.
// Set VT_SHOT_DIR to keep screenshots of the whole window with its toolbars.
#include "AppWindowTest.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/layout/Layout_Main.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/View3DInstances.h"
#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <cstdlib>
#include <functional>

namespace
{
class ToolbarsApp : public AppWindowTest
{
protected:
    void PrepareProfile() override
    {
        const juce::File profile = dir.getChildFile("Profiles").getChildFile("Default");
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("BtnBottom.txt")
                        .replaceWithText("; the operator's own buttons\n"
                                         "Machine.Options.Single_Step Step\n"
                                         "Machine.Options.Singel_Step\n"
                                         "---\n"
                                         "Program.Reload\n"));
    }

    static Layout_Main& Layout() { return MainFormInstance->GetLayoutMain(); }
    static juce::ToolbarButton* Button(int toolbar, int itemId)
    {
        juce::Toolbar* bar = Layout().GetToolbar(toolbar);
        for (int i = 0; i < bar->getNumItems(); ++i)
            if (bar->getItemId(i) == itemId) return dynamic_cast<juce::ToolbarButton*>(bar->getItemComponent(i));
        return nullptr;
    }
    // The framework's click: the button's listeners hear it as from the mouse.
    static void Click(juce::Button& b)
    {
        b.triggerClick();
        Pump(50);
    }
};
}

TEST_F(ToolbarsApp, ButtonFilesBuildTheToolbarsAndTheirButtonsRunAndFollowCommands)
{
    Command& cmd = *CommandInstance;
    EXPECT_TRUE(Layout().GetToolbar(2)->isVisible());
    EXPECT_FALSE(Layout().GetToolbar(3)->isVisible()) << "no BtnRight.txt";
    EXPECT_EQ(Layout().GetToolbar(2)->getNumItems(), 3);
    EXPECT_TRUE(MainFormInstance->GetLogLines().contains(
        "BtnBottom.txt line 3: no command is named \"Machine.Options.Singel_Step\" (line skipped)"));

    juce::ToolbarButton* step = Button(2, 232 | MyToolbarItemFactory::fileButtonBit);
    juce::ToolbarButton* start = Button(0, 228);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled()) << "no program yet";
    ASSERT_TRUE(step->isEnabled());
    const bool wasTicked = cmd.GetItem(232)->ticked;
    EXPECT_EQ(step->getToggleState(), wasTicked);
    Shot("toolbars.png");

    Click(*step);
    EXPECT_TRUE(PumpUntil([&] { return cmd.GetItem(232)->ticked != wasTicked; })) << "the click ran the command";
    EXPECT_EQ(step->getToggleState(), !wasTicked) << "the button follows the command's tick";

    cmd.Files().OpenFile(juce::File(VT_SAMPLES_DIR).getChildFile("Square.nc"));
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); })) << "no preview";
    EXPECT_TRUE(PumpUntil([&] { return start->isEnabled(); })) << "Start follows the loaded program";
    Shot("toolbars-loaded.png");

    Click(*step);
    EXPECT_TRUE(PumpUntil([&] { return step->getToggleState() == wasTicked; }));
}

// A hint shows when the mouse comes over a button, but not again when it
// comes back to the same button without touching another.
TEST_F(ToolbarsApp, HintsShowOncePerButtonUntilAnotherIsTouched)
{
    SettingsDataInstance.displayHint = 1;
    auto bubbles = [] {
        int n = 0;
        for (auto* child : MainFormInstance->getChildren())
            if (dynamic_cast<juce::BubbleMessageComponent*>(child) != nullptr && child->isVisible()) ++n;
        return n;
    };
    auto enter = [](juce::Button& b) {
        b.setState(juce::Button::buttonOver);
        Pump(30);
        b.setState(juce::Button::buttonNormal);
        Pump(30);
    };
    juce::ToolbarButton* open = Button(0, 3);
    juce::ToolbarButton* zoom = Button(0, 159);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(zoom, nullptr);
    // The display's own pointer may lie over a toolbar button where an earlier
    // test left it, and its hint would count as one of this test's: it goes to
    // the middle of the 3D view, which shows no hints, and every hint it
    // raised is let go before the count starts.
    if (Comp_OpenGLInstance != nullptr && std::system("command -v xdotool > /dev/null 2>&1") == 0)
    {
        const auto at = Comp_OpenGLInstance->localPointToGlobal(Comp_OpenGLInstance->getLocalBounds().getCentre());
        const juce::String move = "xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(move.toRawUTF8()), 0);
    }
    // Whether a button hints depends on the last one touched: the zoom button
    // first, whose hint is let go, so that the count starts from a known state.
    enter(*zoom);
    ASSERT_TRUE(PumpUntil([&] { return bubbles() == 0; }, 5000)) << "a hint stayed";
    enter(*open);
    EXPECT_EQ(bubbles(), 1);
    Shot("toolbars-hint.png");
    enter(*open);
    EXPECT_EQ(bubbles(), 1) << "no second hint for the same button";
    enter(*zoom);
    EXPECT_EQ(bubbles(), 2);
    EXPECT_TRUE(PumpUntil([&] { return bubbles() == 0; }, 5000)) << "hints go away by themselves";
}
