// The "To ..." coordinate dialogs and the "Start Loop ..." prompt in the
// whole application on the test's display, with the simulator as the
// controller: what the windows show, and what their buttons set off.
#include "AppWindowTest.h"
#include "command/settings/SettingsHandOut.h"
#include "app/CommandPrompts.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include "command/file/ProgramFiles.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgCoord.h"
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySlider.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
// Each test sends a numbered command to the running application, finds the window it opened, works
// its controls directly and then checks the simulator's machine position. The static finders look
// windows up afresh and return null when there is none, so the same call serves to wait for a
// window to close.
class CoordPrompts : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before the application is used.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(PumpUntil([] { return !Command::IsMachineBusy(); }));
        Pump(100);
        Cmd().RefreshAll();
    }

    static double Machine(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    // Both conditions are needed: the engine state alone does not cover what IsMachineBusy
    // reports. Callers also check the position, because a machine that has not started yet is at
    // rest too.
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    static MyDocumentWindow* OpenDialogWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        // Takes the first MyDocumentWindow on the desktop, so waiting for null works only while no
        // other window of that type is open.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<MyDocumentWindow*>(desktop.getComponent(i))) return w;
        return nullptr;
    }
    static juce::AlertWindow* LoopPrompt()
    {
        // Index 0 is the frontmost modal component. With none open the cast yields null, and an
        // alert with another title counts as no prompt.
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        auto* alert = dynamic_cast<juce::AlertWindow*>(modal);
        return alert != nullptr && alert->getName() == CommandPrompts::loopPromptTitle ? alert : nullptr;
    }
    static MySlider* SliderOf(juce::Component& parent)
    {
        // Looks at direct children only; a nested slider would not be found.
        for (auto* child : parent.getChildren())
            if (auto* slider = dynamic_cast<MySlider*>(child)) return slider;
        return nullptr;
    }
};
}

TEST_F(CoordPrompts, AbsolutePositionShowsTheMachineInInchesAndOkSetsIt)
{
    ASSERT_TRUE(MotionEngineInstance->RunCode("G53 G0 X12.7 A15", nullptr));
    ASSERT_TRUE(PumpUntil([] { return AtRest() && std::abs(Machine(0) - 12.7) < 1e-6; })) << Machine(0);
    // Only the display unit changes. Machine positions stay in millimetres, so X 12.7 has to show
    // as 12.7 / 25.4 = 0.5.
    SettingsDataInstance.units = 1;
    SettingsHandOut::HandOut();
    CommandInstance->RefreshAll();

    ASSERT_EQ(CommandInstance->ExecuteCommand(904), 1);
    MyDocumentWindow* window = OpenDialogWindow();
    ASSERT_NE(window, nullptr) << "no dialog opened";
    auto* dialog = dynamic_cast<Form_DlgCoord*>(window->getContentComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->getName(), "Vantrello Absolute Position");
    EXPECT_NEAR(dialog->GetAxisSlider(0)->GetValue(), 0.5, 1e-6) << "12.7 mm in inches";
    EXPECT_NEAR(dialog->GetAxisSlider(3)->GetValue(), 15.0, 1e-6) << "A stays in degrees";
    EXPECT_TRUE(MainFormInstance->IsBusy());
    CommandInstance->RefreshAll();
    EXPECT_FALSE(CommandInstance->GetItem(881)->enabled) << "the open dialog holds the other commands off";

    // Cancel sets nothing and takes the overlay away.
    dialog->buttonClicked(&dialog->GetCancelButton());
    ASSERT_TRUE(PumpUntil([] { return OpenDialogWindow() == nullptr; }));
    EXPECT_FALSE(MainFormInstance->IsBusy());
    // Gives a wrongly sent position time to arrive before X is checked.
    Pump(200);
    EXPECT_NEAR(Machine(0), 12.7, 1e-6);

    // OK with X ticked at 1 inch: the machine's X is now called 25.4 mm.
    ASSERT_EQ(CommandInstance->ExecuteCommand(904), 1);
    // The first window is gone, so window and dialog must be fetched again.
    window = OpenDialogWindow();
    ASSERT_NE(window, nullptr);
    dialog = dynamic_cast<Form_DlgCoord*>(window->getContentComponent());
    ASSERT_NE(dialog, nullptr);
    dialog->GetAxisSlider(0)->SetValue(1.0);
    // The synchronous notification runs the box's listeners before OK is pressed on the next line.
    dialog->GetEnableBox(0).GetButton(0)->setToggleState(true, juce::sendNotificationSync);
    dialog->buttonClicked(&dialog->GetAcceptButton());
    ASSERT_TRUE(PumpUntil([] { return OpenDialogWindow() == nullptr; }));
    EXPECT_FALSE(MainFormInstance->IsBusy());
    EXPECT_TRUE(PumpUntil([] { return AtRest() && std::abs(Machine(0) - 25.4) < 1e-6; })) << Machine(0);
    EXPECT_NEAR(Machine(3), 15.0, 1e-6) << "an axis left off keeps its position";
    SettingsDataInstance.units = 0;
    SettingsHandOut::HandOut();
}

TEST_F(CoordPrompts, StartLoopRunsTheProgramAsOftenAsTheUserSaysOnTheSimulator)
{
    // Each pass moves X by 1 mm relative to where it stands, so the distance travelled counts the
    // passes: three passes give 3 mm. The closing G90 restores absolute mode.
    ProgramFiles::LoadProgramText("G91 G1 X1 F3000\nG90");
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); })) << "no preview";
    CommandInstance->RefreshAll();
    const double startX = Machine(0);

    ASSERT_EQ(CommandInstance->ExecuteCommand(254), 1);
    juce::AlertWindow* prompt = LoopPrompt();
    ASSERT_NE(prompt, nullptr) << "no prompt";
    MySlider* slider = SliderOf(*prompt);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 1.0);
    EXPECT_EQ(slider->GetMinimum(), 1.0);
    EXPECT_EQ(slider->GetMaximum(), 100000.0);
    slider->SetValue(3.0);
    // The call goes through Component, where keyPressed is public; being virtual, it still reaches
    // the alert's own handler.
    static_cast<juce::Component*>(prompt)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));

    ASSERT_TRUE(PumpUntil([&] { return AtRest() && std::abs(Machine(0) - startX - 3.0) < 1e-6; }))
        << Machine(0) - startX;
    // The wait above can end as soon as the third pass does. A surplus fourth pass would show up
    // in this second as 4 mm.
    Pump(1000);
    EXPECT_NEAR(Machine(0) - startX, 3.0, 1e-6) << "not three passes";

    // Escape answers Cancel: nothing starts.
    ASSERT_EQ(CommandInstance->ExecuteCommand(254), 1);
    prompt = LoopPrompt();
    ASSERT_NE(prompt, nullptr);
    static_cast<juce::Component*>(prompt)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    // Lets the prompt close and gives an unwanted run time to move X past 3 mm.
    Pump(500);
    EXPECT_EQ(LoopPrompt(), nullptr);
    EXPECT_NEAR(Machine(0) - startX, 3.0, 1e-6);
}
