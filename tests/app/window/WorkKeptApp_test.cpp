// Nothing lost, nothing silent, through the window: the program stays loaded
// across the settings dialog's OK, the editor asks before its close button
// drops edits, a program that fails to load stays in the line list with the
// failed line marked, Zoom Part frames what the program cuts, the warp
// dialog says what a grid file held, the firmware update's end box says why,
// and the typed-value box reads on the light colour set.
// Set VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "ReadableText.h"
#include "command/file/ProgramFiles.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgWarp.h"
#include "dialogs/Form_Editor.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/layout/Layout_MainRight.h"
#include "gui/panels/Comp_Panel_Editor.h"
#include "gui/panels/Comp_PositionPanel.h"
#include "gui/panels/Comp_PositionPanels.h"
#include "gui/panels/Comp_PositionTab.h"
#include "interpreter/InterpCls.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "settings/Form_Settings.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/View3DInstances.h"
#include <climits>
#include <cmath>
#include <functional>

namespace
{
class WorkKeptApp : public WindowDriving
{
protected:
    static Comp_GCode& List() { return *MainFormInstance->GetLayoutMain().GetLayoutMainRight().GetGCode(); }
    static juce::String StoreText() { return Interpreter::ProgramStoreInstance->GetText(INT_MAX); }
    static bool RunEnabled() { return Cmd().GetItem(228)->enabled.load(); }
    static bool Loaded()
    {
        return GCode_LoaderInstance->IsLoaded() && !MainFormInstance->IsBusy() && RunEnabled();
    }
    juce::File Program(const char* name, const char* text)
    {
        const juce::File f = dir.getChildFile(name);
        EXPECT_TRUE(f.replaceWithText(text));
        return f;
    }
};
}

// Settings > OK with nothing changed, for a program from a file, one that
// exists only in memory (piped, pasted or applied from the editor) and one
// under a program shift: the same program is loaded again, ready to run, and
// the shift stays.
TEST_F(WorkKeptApp, SettingsOkKeepsTheLoadedProgram)
{
    struct Case { const char* name; std::function<void()> load; bool shifted; };
    const Case cases[] = {
        { "file", [] { OpenSample("Square.nc"); }, false },
        { "text in memory", [] { ProgramFiles::LoadProgramText("G21 G90\nG0 X5 Y5\nG1 X25 F300\nG1 Y15\nM30"); }, false },
        { "shifted", [] { OpenSample("Square.nc"); }, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PumpUntil([] { return !Command::IsMachineBusy(); }));
        c.load();
        ASSERT_TRUE(PumpUntil(Loaded)) << "not loaded";
        ProgramTransform& transform = Interpreter::InterpreterInstance->transform;
        if (c.shifted)
        {
            const double x0 = GCode_LoaderInstance->GetFeedMin().axis[0];
            transform.SetAffine(1, 0, 100, 0, 1, 50);
            Cmd().ExecuteCommand(185);   // "Program/Reload"
            ASSERT_TRUE(PumpUntil([x0] { return Loaded() && std::fabs(GCode_LoaderInstance->GetFeedMin().axis[0] - (x0 + 100)) < 1e-6; }));
        }
        const juce::String text = StoreText();
        const AxisVec feedMin = GCode_LoaderInstance->GetFeedMin();
        const int rows = List().getNumRows();
        ASSERT_GT(rows, 0);

        Cmd().ExecuteCommand(115);   // "File/Settings ..."
        Form_Settings* form = nullptr;
        ASSERT_TRUE(PumpUntil([&form] { return (form = OnScreen<Form_Settings>()) != nullptr; }, 3000));
        Shot("settings-over-program.png");
        ClickCentre(form->GetOkButton());
        ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 5000));

        ASSERT_TRUE(PumpUntil(Loaded, 20000)) << "the program was unloaded";
        EXPECT_EQ(StoreText(), text);
        EXPECT_EQ(List().getNumRows(), rows);
        EXPECT_EQ(GCode_LoaderInstance->GetFeedMin().axis[0], feedMin.axis[0]) << "the shift is lost";
        EXPECT_EQ(OpenAlert(), nullptr);
        Shot("after-settings-ok.png");
        transform.Reset();
    }
}

// The editor's close button with edits not taken over asks: Cancel keeps the
// editor and its text, Discard closes it and leaves the program, Apply
// loads the text and closes. Verify says when the text is right.
TEST_F(WorkKeptApp, TheEditorAsksBeforeItsCloseButtonDropsEdits)
{
    OpenSample("Square.nc");
    const juce::String square = StoreText();
    juce::DocumentWindow* window = nullptr;
    Form_Editor* form = OpenEditorForm(window);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(form, nullptr);

    ClickCentre(*ButtonOf(*form, "Verify"));
    juce::AlertWindow* verified = WaitForAlert();
    ASSERT_NE(verified, nullptr) << "Verify said nothing about a right program";
    EXPECT_EQ(verified->getDescription(), "Verify. The G-code has no errors.");
    Answer("OK");

    TypeAtEnd(*form, "\nG0 X1 Y2\n");
    ASSERT_TRUE(form->HasUnappliedEdits());
    const juce::String edited = form->GetDocument().getAllContent();

    ClickCentre(*window->getCloseButton());
    ASSERT_NE(WaitForAlert(), nullptr) << "closed without a question";
    Shot("editor-close-question.png");
    Answer("Cancel");
    EXPECT_EQ(MainFormInstance->GetEditorWindow(), window);
    EXPECT_EQ(form->GetDocument().getAllContent(), edited);

    ClickCentre(*window->getCloseButton());
    Answer("Discard");
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() == nullptr; }, 3000));
    EXPECT_EQ(StoreText(), square) << "discarded edits reached the program";

    form = OpenEditorForm(window);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(form, nullptr);
    TypeAtEnd(*form, "\nG0 X1 Y2\n");
    ClickCentre(*window->getCloseButton());
    Answer("Apply");
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() == nullptr; }, 3000));
    ASSERT_TRUE(PumpUntil(Loaded));
    EXPECT_TRUE(StoreText().contains("G0 X1 Y2")) << StoreText();

    // Nothing edited: the close button closes at once.
    window = OpenEditor();
    ClickCentre(*window->getCloseButton());
    EXPECT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() == nullptr; }, 3000));
    EXPECT_EQ(OpenAlert(), nullptr);
}

// Quitting while the editor holds edits not taken over asks first, whichever
// way the quit comes (the main window's close button, File › Exit, a close
// from the window system): Cancel keeps the application and the edits,
// Discard lets the editor go and the quit go on.
TEST_F(WorkKeptApp, QuittingAsksBeforeItDropsTheEditorsEdits)
{
    OpenSample("Square.nc");
    const juce::String square = StoreText();
    juce::DocumentWindow* window = nullptr;
    Form_Editor* form = OpenEditorForm(window);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(form, nullptr);
    TypeAtEnd(*form, "\nG0 X7 Y8\n");
    ASSERT_TRUE(form->HasUnappliedEdits());
    const juce::String edited = form->GetDocument().getAllContent();

    const auto keptOpen = [&](const char* how) {
        SCOPED_TRACE(how);
        juce::AlertWindow* question = WaitForAlert();
        ASSERT_NE(question, nullptr) << "quit without a question";
        EXPECT_TRUE(question->getDescription().contains("Vantrello is closing")) << question->getDescription();
        EXPECT_EQ(ButtonOf(*question, "Apply"), nullptr) << "a text applied at quit is lost all the same";
        Shot("quit-with-edits.png");
        Answer("Cancel");
        EXPECT_EQ(MainFormInstance->GetEditorWindow(), window);
        EXPECT_TRUE(window->isShowing());
        EXPECT_TRUE(MainWindowInstance != nullptr && MainWindowInstance->isShowing());
        EXPECT_EQ(form->GetDocument().getAllContent(), edited);
        EXPECT_TRUE(form->HasUnappliedEdits());
    };
    ClickCentre(*MainWindowInstance->getCloseButton());
    keptOpen("the main window's close button");
    if (juce::Component* exit = OpenMenu("File", "Exit"))
    {
        ClickMenuItem(*exit);
        keptOpen("File > Exit");
    }
    else
        ADD_FAILURE() << "no File > Exit";

    // What the window system hands over for Alt+F4 or its own close button.
    MainWindowInstance->getPeer()->handleUserClosingWindow();
    Answer("Discard");
    EXPECT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() == nullptr; }, 3000)) << "the editor stayed";
    EXPECT_EQ(StoreText(), square) << "discarded edits reached the program";
}

// A program that stops at an error on load stays in the line list with the
// failed line marked; it cannot run, and a good program clears the mark.
TEST_F(WorkKeptApp, AProgramWithAnErrorStaysListedWithTheLineMarked)
{
    juce::String text = "G21 G90\n";
    for (int i = 0; i < 60; ++i) text << "G1 X" << i << " F300\n";
    text << "G1 X10 Q[1/]\nG1 X0\nM30\n";   // line 62 fails
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    Cmd().Files().OpenFile(Program("broken.nc", text.toRawUTF8()));
    juce::AlertWindow* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr) << "no error shown";
    EXPECT_TRUE(alert->getDescription().contains("Line (62)")) << alert->getDescription();
    EXPECT_EQ(List().getNumRows(), 64) << "the program left the line list";
    EXPECT_EQ(List().ErrorRow(), 61);
    juce::ListBox& list = List().GetList();
    EXPECT_GE(61, list.getRowContainingPosition(1, 1)) << "the failed line is not in view";
    EXPECT_LE(61, list.getRowContainingPosition(1, list.getViewport()->getViewHeight() - 2));
    EXPECT_FALSE(RunEnabled()) << "a program that failed must not run";
    Shot("error-line-marked.png");
    Answer("OK");

    // Drawn marked: the failed row's background is the error colour laid over
    // white, another row's is white.
    const juce::Image shot = list.createComponentSnapshot(list.getLocalBounds());
    const juce::Rectangle<int> marked = list.getRowPosition(61, true), plain = list.getRowPosition(60, true);
    const juce::Colour expected = juce::Colours::white.overlaidWith(juce::Colour(Comp_GCode::errorRowColour).withAlpha((juce::uint8) 76));
    const juce::Colour at = shot.getPixelAt(marked.getRight() - 3, marked.getCentreY());
    EXPECT_NEAR(at.getRed(), expected.getRed(), 3);
    EXPECT_NEAR(at.getGreen(), expected.getGreen(), 3);
    EXPECT_EQ(shot.getPixelAt(plain.getRight() - 3, plain.getCentreY()).getARGB(), 0xFFFFFFFFu);

    OpenSample("Square.nc");
    EXPECT_EQ(List().ErrorRow(), -1);
    EXPECT_TRUE(RunEnabled());
}

// F8 frames the part the program cuts, far from where the machine stands: a
// long rapid to it does not shrink it to a speck, and in a view narrower than
// the part is wide its sides stay in view.
TEST_F(WorkKeptApp, ZoomPartFramesTheCutsNotTheRapidToThem)
{
    Comp_OpenGL& view = *Comp_OpenGLInstance;
    view.SetRotation(0, 0, 0);
    view.SetScale(1, 1, 1);
    Cmd().ExecuteCommand(155);   // top view
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    // A part 20 x 10 at (400, 300), and a strip 120 x 10 at the same place.
    Cmd().Files().OpenFile(Program("far.nc", "G21 G90\nG0 X0 Y0 Z5\nG0 X400 Y300\nG1 Z-1 F200\nG1 X420 F300\n"
                                             "G1 Y310\nG1 X400\nG1 Y300\nG0 Z5\nM30\n"));
    ASSERT_TRUE(PumpUntil(Loaded));
    const auto zoomed = [&](double width, const char* shot) {
        MainWindowInstance->toFront(true);
        MainWindowInstance->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::F8Key));
        Pump(300);
        Shot(shot);
        const Camera camera = view.GetContext().GetCamera();
        const auto project = [&](double x, double y) {
            const double p[3] = { x, y, -1.0 };
            double wx = 0, wy = 0;
            camera.Project(p, wx, wy);
            return juce::Point<double>(wx, wy);
        };
        // The box fills 0.6 of the view's height or width, whichever it
        // reaches first, in the middle.
        const juce::Point<double> a = project(400, 300), b = project(400 + width, 310), mid = project(400 + width / 2, 305);
        const double across = std::abs(b.x - a.x) / camera.viewportWidth, up = std::abs(b.y - a.y) / camera.viewportHeight;
        EXPECT_LE(across, 0.61) << "the part's sides are cut off";
        EXPECT_LE(up, 0.61);
        EXPECT_NEAR(std::max(across, up), 0.6, 0.02) << "the part is a speck";
        EXPECT_NEAR(mid.x, camera.viewportWidth / 2.0, 1.0);
        EXPECT_NEAR(mid.y, camera.viewportHeight / 2.0, 1.0);
        return camera;
    };
    {
        SCOPED_TRACE("the part in the window as it opens");
        zoomed(20, "zoom-part-far.png");
    }

    Cmd().Files().OpenFile(Program("strip.nc", "G21 G90\nG0 X0 Y0 Z5\nG0 X400 Y300\nG1 Z-1 F200\nG1 X520 F300\n"
                                               "G1 Y310\nG1 X400\nG1 Y300\nG0 Z5\nM30\n"));
    ASSERT_TRUE(PumpUntil(Loaded));
    // The G-code panel widened until the view is narrower than it is high.
    Layout_Main& layout = MainFormInstance->GetLayoutMain();
    layout.SetGCodePanelSize(layout.getWidth() - SettingsDataInstance.displayBar1 - view.getHeight() / 2);
    ASSERT_TRUE(PumpUntil([&view] { return view.getWidth() > 50 && view.getWidth() * 3 < view.getHeight() * 2; }, 3000))
        << "the view is " << view.getWidth() << " x " << view.getHeight();
    SCOPED_TRACE("a wide strip in a narrow view");
    const Camera camera = zoomed(120, "zoom-part-narrow.png");
    EXPECT_LT(camera.viewportWidth, camera.viewportHeight);
}

// A CSV of x,y,z columns loaded as a warp grid: the dialog says that it read
// no point and which line it could not read, and the count tells that the
// warp, switched on, does nothing.
TEST_F(WorkKeptApp, TheWarpDialogSaysWhatAGridFileHeld)
{
    SettingsDataInstance.displayDialogNative = 0;
    const juce::File csv = Program("heights.csv", "x,y,z\n0,0,0\n10,0,0.5\n0,10,1\n");
    Cmd().ExecuteCommand(219);   // "Program/Warp ..."
    Form_DlgWarp* warp = nullptr;
    ASSERT_TRUE(PumpUntil([&warp] { return (warp = OnScreen<Form_DlgWarp>()) != nullptr; }, 3000));
    ClickCentre(*ButtonOf(*warp, "Load ..."));
    // The program's own file chooser: the name typed, then Open.
    juce::FileChooserDialogBox* chooser = nullptr;
    ASSERT_TRUE(PumpUntil([&chooser] { return (chooser = OnScreen<juce::FileChooserDialogBox>()) != nullptr; }, 3000));
    auto* browser = FindIn<juce::FileBrowserComponent>(*chooser);
    ASSERT_NE(browser, nullptr);
    browser->setRoot(dir);
    Pump(200);
    juce::TextEditor* name = nullptr;
    std::function<void(juce::Component&)> findName = [&](juce::Component& c) {
        if (auto* t = dynamic_cast<juce::TextEditor*>(&c))
            if (t->isShowing() && !t->isReadOnly()) name = t;
        for (juce::Component* child : c.getChildren()) findName(*child);
    };
    findName(*browser);
    ASSERT_NE(name, nullptr);
    ClickToType(*name);
    name->selectAll();
    Type(*name, csv.getFileName());
    Shot("warp-chooser.png");
    ClickCentre(*ButtonOf(*chooser, "Open"));

    juce::AlertWindow* report = WaitForAlert();
    ASSERT_NE(report, nullptr) << "the load said nothing";
    const juce::String said = report->getDescription();
    EXPECT_TRUE(said.contains("Points read: 0")) << said;
    EXPECT_TRUE(said.contains("line 1: \"x,y,z\"")) << said;
    Shot("warp-report.png");
    Answer("OK");
    if (warp->GetEnableButton().getButtonText().contains("Enable")) ClickCentre(warp->GetEnableButton());
    EXPECT_EQ(warp->GetCountText(), "Count: 0 (inactive)");
    Shot("warp-inactive.png");
    ClickCentre(warp->GetCancelButton());
}

// The update's end box names the reason, read from a result the update
// object no longer holds.
TEST_F(WorkKeptApp, TheFirmwareUpdatesEndBoxSaysWhy)
{
    Cmd().ExecuteCommand(1124);   // "Machine/Controller/Firmware Update"
    juce::AlertWindow* box = WaitForAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getDescription(), "Firmware. No firmware images are available for the update.");
    Shot("firmware-end.png");
    Answer("OK");
    EXPECT_TRUE(PumpUntil([] { return ControllerStateInstance->IsConnected(); })) << "the simulator was not reopened";
}

// The light set: a double click on the work position opens the typed-value
// box, and its caption and value read on it.
class WorkKeptLightApp : public WorkKeptApp
{
protected:
    void PrepareProfile() override { SettingsDataInstance.displayColorSet = 2; }
};

TEST_F(WorkKeptLightApp, TheTypedValueBoxReadsOnTheLightSet)
{
    Layout_MainLeft& left = MainFormInstance->GetLayoutMain().GetLayoutMainLeft();
    left.GetPositionTab().setCurrentTabIndex(0);
    Pump(200);
    Comp_PositionPanel& work = *left.GetPositionTab().GetWorkPage().GetPanel(0);
    ASSERT_TRUE(PumpUntil([] { return Cmd().GetItem(926)->enabled.load(); }));
    // A double click: two clicks at one place, close together.
    const juce::Point<int> at = work.getLocalBounds().getCentre();
    const juce::int64 t = NextEventTime();
    const juce::ModifierKeys left_button(juce::ModifierKeys::leftButtonModifier);
    MouseAt(work, at, {}, t);
    MouseAt(work, at, left_button, t + 1);
    MouseAt(work, at, {}, t + 40);
    MouseAt(work, at, left_button, t + 80);
    MouseAt(work, at, {}, t + 120);
    Comp_Panel_Editor* editor = nullptr;
    ASSERT_TRUE(PumpUntil([&editor] { return (editor = OnScreen<Comp_Panel_Editor>()) != nullptr; }, 3000))
        << "no box after the double click";
    Pump(200);
    Shot("to-value-light.png");
    auto* box = editor->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE(box, nullptr);
    for (const juce::String& p : ReadableText::CheckDrawn(*box)) ADD_FAILURE() << p;
    editor->Close();
}
