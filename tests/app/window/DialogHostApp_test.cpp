// The main form's dialog host inside the running application: every program
// dialog opens once from its command with its modal rule, a second request
// opens nothing, Escape at rest is its Cancel and engages no emergency stop;
// the editor opens on the loaded program and reloads it;
// the controller and camera dialogs hold the busy overlay while they are
// open; the tool table refuses to write while a program runs.
#include "AppWindowTest.h"
#include "command/file/ProgramFiles.h"
#include "command/machine/MachineHandlers.h"
#include "core/SettingsData.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/Form_ControllerParams.h"
#include "dialogs/Form_DlgWebCamOffset.h"
#include "dialogs/Form_Editor.h"
#include "dialogs/Form_ToolTable.h"
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"
#include "interpreter/InterpCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "settings/widgets/MySlider.h"

namespace
{
// Drives the program's dialogs as the operator would and checks the windows, the settings and the
// machine afterwards. A test runs a command by its number, finds the window through
// MainFormInstance or on the desktop, closes it by key or button, and pumps messages until it is
// gone, because closing is not finished when the call returns. The tests share
// SettingsDataInstance and the engine, so they set the fields they depend on before the dialog
// opens. SetUp must have bound Escape first, or the checks that Escape leaves the machine alone
// would say little.
class DialogHostApp : public AppWindowTest
{
protected:
    static int Ctrl() { return MotionEngineInstance->GetCtrl(); }

    // Counts visible windows only, so one that is hidden but not yet deleted is already closed
    // here. The tests expect 0 while the main form is up, which holds only as long as the main
    // window is not a MyDocumentWindow.
    static int OpenDialogWindows()
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<MyDocumentWindow*>(desktop.getComponent(i)); w != nullptr && w->isVisible()) ++n;
        return n;
    }

    static MyDocumentWindow* TopDialog()
    {
        auto& desktop = juce::Desktop::getInstance();
        // JUCE keeps the desktop's components from back to front, so the walk starts at the last.
        // The index drops before it is tested: with 3 components it runs 2, 1, 0, and with none
        // the body is skipped.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<MyDocumentWindow*>(desktop.getComponent(i)); w != nullptr && w->isVisible()) return w;
        return nullptr;
    }

    static void PressEscapeOn(juce::Component& window)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on to its own next check.
        ASSERT_NE(window.getPeer(), nullptr);
        // Sent through the peer, the key takes JUCE's normal route to the focused or modal
        // component and up its parents, which a direct call to the dialog would bypass.
        window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    }


    void SetUp() override
    {
        AppWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // asked for here before the commands are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        CommandItem* estop = Cmd().GetItem(Command::IdEmergencyStop);
        // Set here so that the tests do not depend on the default key: a control value of 0 after
        // Escape then means that the dialog took a key which is bound to the stop.
        estop->keyCode = juce::KeyPress::escapeKey;
        Cmd().RebuildShortcutList();
    }
};

struct DialogCase
{
    int command;
    const char* title;
    // Expected modal state with displayDialogOptionModal at 0 and at 1. False and true follows the
    // option, two equal values ignore it: Points is never modal, Warp and ToolTable are modal
    // either way.
    bool modalWithOptionOff, modalWithOptionOn;
};
}

TEST_F(DialogHostApp, EachDialogOpensOnceFromItsCommandWithItsModalRule)
{
    const DialogCase cases[] = {
        { 211, "Vantrello Trans", false, true },  { 212, "Vantrello Shift", false, true },
        { 213, "Vantrello Scale", false, true },  { 214, "Vantrello Rotate", false, true },
        { 215, "Vantrello Mirror", false, true }, { 216, "Vantrello Points", false, false },
        { 219, "Vantrello Warp", true, true },    { 878, "Vantrello ToolTable", true, true },
    };
    for (int option = 0; option <= 1; ++option)
        for (const DialogCase& c : cases)
        {
            SCOPED_TRACE(juce::String(c.title) + (option != 0 ? ", modal option on" : ", modal option off"));
            SettingsDataInstance.displayDialogOptionModal = option;
            Cmd().RefreshAll();
            EXPECT_EQ(Cmd().ExecuteCommand(c.command), 1);
            // Kept to compare identity after the further requests. It is not used once Escape has
            // been pressed, since the window may be deleted by then.
            juce::DocumentWindow* window = MainFormInstance->GetDialogWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->getName(), c.title);
            EXPECT_TRUE(window->isAlwaysOnTop());
            EXPECT_EQ(window->isCurrentlyModal(false), option != 0 ? c.modalWithOptionOn : c.modalWithOptionOff);
            EXPECT_TRUE(MainFormInstance->IsDialogOpen());
            EXPECT_TRUE(Cmd().TakeSnapshot().uiBlocked) << "the commands that need the operator are off";

            // Another dialog, or the same again, while one is open: nothing.
            Cmd().ExecuteCommand(c.command == 211 ? 212 : 211);
            Cmd().ExecuteCommand(c.command);
            // Gives a wrongly opened second window time to appear before the count.
            Pump(30);
            EXPECT_EQ(MainFormInstance->GetDialogWindow(), window);
            // The pointer check alone would miss a second window that the main form does not
            // report.
            EXPECT_EQ(OpenDialogWindows(), 1);

            // At rest the e-stop key (Escape) is the dialog's Cancel and nothing else.
            ASSERT_NE(dynamic_cast<DialogFrame*>(window->getContentComponent()), nullptr);
            PressEscapeOn(*window);
            ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000));
            EXPECT_EQ(Ctrl(), 0) << "Escape at rest engaged the emergency stop";
            EXPECT_FALSE(MainFormInstance->IsDialogOpen());
            EXPECT_EQ(OpenDialogWindows(), 0);
        }
    // The loop ends with the option at 1; later tests expect the dialogs that follow it to be
    // non-modal.
    SettingsDataInstance.displayDialogOptionModal = 0;
}

TEST_F(DialogHostApp, TheCloseButtonRemembersWhereTheDialogStood)
{
    SettingsDataInstance.displayDlgX = SettingsDataInstance.displayDlgY = -1;
    Cmd().ExecuteCommand(212);
    juce::DocumentWindow* window = MainFormInstance->GetDialogWindow();
    ASSERT_NE(window, nullptr);
    Shot("dialog-open.png");
    window->setTopLeftPosition(40, 60);
    // Taken before the close, while the window still exists. The settings keep the centre, not the
    // corner: a 300 by 200 window at 40, 60 gives 190, 160.
    const juce::Point<int> centre = window->getBounds().getCentre();
    window->closeButtonPressed();
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000));
    EXPECT_NEAR(SettingsDataInstance.displayDlgX, centre.x, 1);
    EXPECT_NEAR(SettingsDataInstance.displayDlgY, centre.y, 1);

    Cmd().ExecuteCommand(213);
    ASSERT_NE(MainFormInstance->GetDialogWindow(), nullptr);
    // Comparing centres works even if this dialog has another size than the one that was closed.
    EXPECT_NEAR(MainFormInstance->GetDialogWindow()->getBounds().getCentreX(), centre.x, 1) << "the next opens there";
    MainFormInstance->GetDialogWindow()->closeButtonPressed();
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000));
}

TEST_F(DialogHostApp, TheEditorOpensOnTheProgramAndASecondCallLoadsItAgain)
{
    OpenSample("Square.nc");
    SettingsDataInstance.displayEditX = SettingsDataInstance.displayEditY = -1;
    SettingsDataInstance.displayEditW = 500;
    SettingsDataInstance.displayEditH = 400;
    EXPECT_EQ(Cmd().ExecuteCommand(186), 1);
    juce::DocumentWindow* window = MainFormInstance->GetEditorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Vantrello G-Code Editor");
    // The kept size is the window's, title bar included.
    EXPECT_EQ(window->getWidth(), 500);
    EXPECT_EQ(window->getHeight(), 400);
    EXPECT_FALSE(window->isCurrentlyModal(false));
    auto* editor = dynamic_cast<Form_Editor*>(window->getContentComponent());
    ASSERT_NE(editor, nullptr);
    const juce::String square = Interpreter::ProgramStoreInstance->GetText(INT_MAX);
    EXPECT_EQ(editor->GetDocument().getAllContent(), square);
    Shot("editor.png");
    // The editor has no Cancel: Escape neither closes it (its text would be
    // lost) nor stops the machine at rest.
    PressEscapeOn(*window);
    // That nothing happens cannot be waited for as a condition, so a fixed time is allowed for a
    // close or a stop to show.
    Pump(100);
    EXPECT_EQ(Ctrl(), 0);
    EXPECT_EQ(MainFormInstance->GetEditorWindow(), window);

    // Edits not taken over are replaced by the program when asked again.
    editor->GetDocument().replaceAllContent("G0 X1\n");
    ProgramFiles::LoadProgramText("G0 X5\nG1 X6 F100\n");
    // The second request must come after the load, or the editor could be given the previous
    // program.
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    Cmd().ExecuteCommand(186);
    EXPECT_EQ(MainFormInstance->GetEditorWindow(), window) << "one editor window";
    // The pointer from the first opening is still valid because the window was just shown to be
    // the same one.
    EXPECT_EQ(editor->GetDocument().getAllContent(), Interpreter::ProgramStoreInstance->GetText(INT_MAX));
    // The equality above would also hold if store and editor both still had the old text, so a
    // line of the new program is looked for.
    EXPECT_TRUE(editor->GetDocument().getAllContent().contains("G1 X6"));

    window->setBounds(100, 120, 640, 360);
    // Read back rather than assumed, as the window may adjust what it was given. If it is taken as
    // asked, the kept size is 640 by 360 and the kept position is the centre, 420, 300.
    const juce::Rectangle<int> bounds = window->getBounds();
    window->closeButtonPressed();
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() == nullptr; }, 3000));
    EXPECT_EQ(SettingsDataInstance.displayEditW, bounds.getWidth());
    EXPECT_EQ(SettingsDataInstance.displayEditH, bounds.getHeight());
    EXPECT_EQ(SettingsDataInstance.displayEditX, bounds.getCentreX());
    EXPECT_EQ(SettingsDataInstance.displayEditY, bounds.getCentreY());
}

TEST_F(DialogHostApp, ControllerAndCameraDialogsHoldTheBusyOverlayWhileOpen)
{
    struct Case { int command; bool cameraOffset; };
    for (const Case c : { Case { 1126, false }, Case { 1016, true } })
    {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Cmd().ExecuteCommand(c.command), 1);
        Pump(50);
        // Looked up on the desktop, not through GetDialogWindow as the other dialogs are.
        MyDocumentWindow* window = TopDialog();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isCurrentlyModal(false));
        EXPECT_TRUE(MainFormInstance->IsBusy());
        if (c.cameraOffset)
        {
            auto* form = dynamic_cast<Form_DlgWebCamOffset*>(window->getContentComponent());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(window->getName(), "Vantrello Camera Offset");
            // Accepting must carry this value into cameraOffset2[0], which is checked after the
            // loop.
            form->GetSlider(1, 0).SetValue(12.5);
            form->buttonClicked(&form->GetAcceptButton());
        }
        else
        {
            auto* form = dynamic_cast<Form_ControllerParams*>(window->getContentComponent());
            ASSERT_NE(form, nullptr);
            PressEscapeOn(*window);   // its Cancel
            EXPECT_EQ(Ctrl(), 0);
        }
        ASSERT_TRUE(PumpUntil([] { return OpenDialogWindows() == 0; }, 3000));
        EXPECT_FALSE(MainFormInstance->IsBusy()) << "the overlay goes with the window";
    }
    EXPECT_EQ(SettingsDataInstance.cameraOffset2[0], 12.5);
}

TEST_F(DialogHostApp, TheToolTableRefusesToWriteWhileAProgramRunsAndKeepsItsEdits)
{
    auto* tools = &Interpreter::InterpreterInstance->setup.tools;
    const double before = tools->GetEntry(3)->D;
    OpenSample("Square.nc");
    Cmd().ExecuteCommand(878);
    auto* form = dynamic_cast<Form_ToolTable*>(MainFormInstance->GetDialogWindow()->getContentComponent());
    ASSERT_NE(form, nullptr);
    form->GetNumber().SetValue(3);
    // An offset from the present value, so a write would show whatever the table holds: 6 would
    // become 8.5.
    form->GetDiameter().SetValue(before + 2.5);
    form->buttonClicked(&form->GetAdd());
    const size_t edited = form->GetList().size();

    // A program started from the pipe while the dialog is open (the menus are off).
    MotionEngine::SetFeedOverride(0.2);
    // The feed override of 0.2 makes the cutting moves take about five times as long, so the run
    // should outlast both refusals below.
    Cmd().Machine().Start(0, 0);
    ASSERT_TRUE(PumpUntil([] { return Command::IsMachineBusy(); }, 5000));
    form->buttonClicked(&form->GetAcceptButton());
    EXPECT_TRUE(form->GetLastMessage().contains("while the machine is running")) << form->GetLastMessage();
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 3000)) << "the refusal is shown";
    OpenAlert()->exitModalState(0);
    // The first alert must be gone before Save is pressed, or the next wait would find it and pass
    // without a second refusal.
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    // Save is refused before a file is even asked for.
    form->buttonClicked(&form->GetSave());
    EXPECT_EQ(form->GetLastRefusal(), form->GetLastMessage());
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 3000));
    OpenAlert()->exitModalState(0);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    EXPECT_EQ(tools->GetEntry(3)->D, before) << "nothing written";
    EXPECT_NE(MainFormInstance->GetDialogWindow(), nullptr) << "the dialog stays open";
    EXPECT_EQ(form->GetList().size(), edited) << "with its edits";

    Cmd().ExecuteCommand(Command::IdEmergencyStop, nullptr, 1);
    // The order matters: the engine comes to rest, the stop is released, and the machine is no
    // longer busy before the dialog is accepted again. Sooner, the write could be refused once
    // more.
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000));
    ReleaseEmergencyStop();
    ASSERT_TRUE(PumpUntil([] { return !Command::IsMachineBusy(); }, 5000));
    form->buttonClicked(&form->GetAcceptButton());
    // An empty message means that this accept was not refused; the same edits now reach the tool
    // table without being typed again.
    EXPECT_TRUE(form->GetLastMessage().isEmpty()) << form->GetLastMessage();
    EXPECT_EQ(tools->GetEntry(3)->D, before + 2.5);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000));
    // The override belongs to the engine, not to the dialog, so it is put back to full feed for
    // whatever runs next.
    MotionEngine::SetFeedOverride(1.0);
}
