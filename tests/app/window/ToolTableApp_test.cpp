// The tool-table dialog in the running application, with a profile whose tool
// table has a line that cannot be read: the dialog names that tool, its line
// and text, and OK, clicked through the window, writes the table without
// losing that line or the comments. A tool added there lets a typed program
// that lacked it be checked again and run, as typed.
#include "AppWindowTest.h"
#include "WindowDriving.h"
#include "command/file/UnsavedProgram.h"
#include "dialogs/Form_ToolTable.h"
#include "gui/MainForm.h"
#include "interpreter/InterpCls.h"
#include "settings/widgets/MySlider.h"

namespace
{
class ToolTableApp : public AppWindowTest
{
protected:
    juce::File table;

    virtual const char* TableText() const { return "; shop tools\nT1 D6 Z-10;End mill\nT3 D 2.0 Z-5\n"; }

    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        table = profile.getChildFile("ToolTable.txt");
        ASSERT_TRUE(table.replaceWithText(TableText(), false, false, "\n"));
    }
};
}

TEST_F(ToolTableApp, ToolsWhoseLinesCannotBeReadAreShownAndOkKeepsThem)
{
    ASSERT_NE(Interpreter::InterpreterInstance->setup.tools.Unreadable(3), nullptr) << "the profile's table was read";
    Cmd().ExecuteCommand(878);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() != nullptr; }, 3000));
    auto* form = dynamic_cast<Form_ToolTable*>(MainFormInstance->GetDialogWindow()->getContentComponent());
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->GetUnreadableNote(), nullptr);
    EXPECT_TRUE(form->GetUnreadableNote()->isShowing());
    EXPECT_TRUE(form->GetUnreadableNote()->getText().contains("T3 D 2.0 Z-5")) << form->GetUnreadableNote()->getText();
    EXPECT_EQ(form->GetList().size(), 1u);
    Shot("tooltable-unreadable.png");

    ClickCentre(form->GetAcceptButton());
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000)) << "OK closes the dialog";
    const std::string written = table.loadFileAsString().toStdString();
    for (const char* kept : { "; shop tools\n", "T3 D 2.0 Z-5\n", "T1 D6.0" })
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " lost from:\n" << written;
}

namespace
{
// A profile whose tool table lacks tool 3, and a program typed in the editor
// that changes to it: its check stops at the tool until the table has it.
class ToolTableRecheckApp : public WindowDriving
{
protected:
    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText("T1 D6 Z-10;End mill\n", false, false, "\n"));
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double Machine(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }

    /// Machine > Tools > Edit Tool Table with the display server's pointer;
    /// the dialog's form once it shows.
    static Form_ToolTable* OpenToolTableFromTheMenu()
    {
        juce::Component* item = OpenSubmenu("Machine", "Tools", "Edit Tool Table");
        EXPECT_NE(item, nullptr) << "no Machine > Tools submenu";
        if (item == nullptr) return nullptr;
        ClickMenuItem(*item);
        EXPECT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() != nullptr; }, 3000)) << "no tool table";
        if (MainFormInstance->GetDialogWindow() == nullptr) return nullptr;
        return dynamic_cast<Form_ToolTable*>(MainFormInstance->GetDialogWindow()->getContentComponent());
    }

    /// `text` typed into a slider's box: a click opens it, Return takes it.
    static void TypeInto(MySlider& slider, const juce::String& text)
    {
        juce::Label* box = slider.GetTextBox();
        ASSERT_NE(box, nullptr);
        // A window just opened may take its first click to come forward, and
        // the person clicks again.
        for (int attempt = 0; attempt < 3 && box->getCurrentTextEditor() == nullptr; ++attempt)
        {
            ClickCentre(*box);
            PumpUntil([box] { return box->getCurrentTextEditor() != nullptr; }, 1000);
        }
        ASSERT_NE(box->getCurrentTextEditor(), nullptr) << "the box did not open";
        juce::TextEditor* editor = box->getCurrentTextEditor();
        editor->selectAll();
        Type(*editor, text + "\n");
        ASSERT_TRUE(PumpUntil([box] { return box->getCurrentTextEditor() == nullptr; }, 2000)) << "Return did not take it";
    }
};
}

// Before, the program stayed refused after OK until it was loaded again, and
// loading it again would have dropped what was typed.
TEST_F(ToolTableRecheckApp, AToolAddedInTheTableLetsTheTypedProgramThatLackedItRun)
{
    const juce::File start = Program("start.nc", "G21 G90\nG0 X0 Y0\n");
    Open(start);
    juce::DocumentWindow* window = nullptr;
    Form_Editor* editor = OpenEditorForm(window);
    ASSERT_NE(editor, nullptr);
    TypeAtEnd(*editor, "T3 M6\nG43 H3 Z10\nG0 X10\n");
    ClickCentre(*ButtonOf(*editor, "Update"));
    juce::AlertWindow* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr) << "the missing tool was not said";
    EXPECT_EQ(alert->getName(), "Error in G-code!");
    EXPECT_TRUE(alert->getDescription().contains("Tool 3 is not in the tool table")) << alert->getDescription();
    const juce::String typed = StoreText();
    ASSERT_TRUE(typed.contains("G43 H3 Z10\nG0 X10")) << typed;
    EXPECT_TRUE(UnsavedProgram::IsHeld());
    EXPECT_TRUE(MainFormInstance->GetStatusText().contains("Tool 3 is not in the tool table"))
        << MainFormInstance->GetStatusText();
    EXPECT_FALSE(Cmd().GetItem(Command::IdProgramStart)->enabled.load());
    Answer("OK");
    ClickCentre(*window->getCloseButton());
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() == nullptr; }, 3000));
    Shot("tooltable-recheck-missing.png");

    Form_ToolTable* form = OpenToolTableFromTheMenu();
    ASSERT_NE(form, nullptr);
    TypeInto(form->GetNumber(), "3");
    TypeInto(form->GetDiameter(), "4");
    TypeInto(form->GetOffset(2), "5");
    ASSERT_TRUE(form->GetAdd().isEnabled());
    ClickCentre(form->GetAdd());
    ASSERT_EQ(form->GetList().size(), 2u) << "Add did not list the tool";
    Shot("tooltable-recheck-dialog.png");
    ClickCentre(form->GetAcceptButton());
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000)) << "OK closes the dialog";

    // The program is checked again as it was typed, and may start.
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded() && !MainFormInstance->IsBusy(); }, 20000))
        << "the program stays refused";
    Pump(300);
    EXPECT_EQ(OpenAlert(), nullptr) << OpenAlert()->getDescription();
    EXPECT_EQ(StoreText(), typed);
    EXPECT_TRUE(UnsavedProgram::IsHeld()) << "the typed program is taken for its file";
    EXPECT_FALSE(MainFormInstance->GetStatusText().contains("Tool 3")) << MainFormInstance->GetStatusText();
    Shot("tooltable-recheck-loaded.png");

    ClickToolbar(Command::IdProgramStart);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no tool change prompt";
    EXPECT_TRUE(OpenAlert()->getDescription().contains("to 3")) << OpenAlert()->getDescription();
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil(AtRest, 20000)) << "the run did not end";
    EXPECT_NEAR(Machine(0), 10.0, 1e-6);
    EXPECT_NEAR(Machine(2), 15.0, 1e-6) << "tool 3's length of 5 was not taken";
}

namespace
{
// A profile whose tool table defines tool 1 twice, the later line with
// another length: which one the machine uses must not be a surprise.
class ToolDefinedAgainApp : public ToolTableApp
{
protected:
    const char* TableText() const override { return "T1 D6 Z-10;old\nT2 D3\nT1 D6 Z-12;new\n"; }
};
}

// The start says so in its alert, its status line and the log; the tool table
// dialog names the line; OK keeps it in the file; the later line is the tool.
TEST_F(ToolDefinedAgainApp, AToolDefinedTwiceIsNamedAtStartAndInTheDialogAndNothingIsLost)
{
    const char* said = "ToolTable.txt: line 1 is not used: tool 1 is defined again on line 3 (line 1 is kept in the "
                       "file): T1 D6 Z-10;old";
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 5000)) << "the start said nothing";
    EXPECT_TRUE(OpenAlert()->getDescription().contains(said)) << OpenAlert()->getDescription();
    Shot("tool-defined-again-start.png");
    EXPECT_TRUE(MainFormInstance->GetStatusText().contains("defines a tool or coordinate system that a later line "
                                                           "defines again"))
        << MainFormInstance->GetStatusText();
    EXPECT_TRUE(MainFormInstance->GetLogLines().joinIntoString("\n").contains(said));
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    EXPECT_EQ(Interpreter::InterpreterInstance->setup.tools.GetEntry(1)->offset.axis[2], -12);

    Form_ToolTable* form = nullptr;
    {
        juce::Component* item = OpenSubmenu("Machine", "Tools", "Edit Tool Table");
        ASSERT_NE(item, nullptr) << "no Machine > Tools submenu";
        ClickMenuItem(*item);
        ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() != nullptr; }, 3000)) << "no tool table";
        form = dynamic_cast<Form_ToolTable*>(MainFormInstance->GetDialogWindow()->getContentComponent());
    }
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->GetUnreadableNote(), nullptr);
    EXPECT_TRUE(form->GetUnreadableNote()->isShowing());
    const juce::String note = form->GetUnreadableNote()->getText();
    EXPECT_TRUE(note.contains("Tool 1: line 1 is not used: defined again on line 3") && note.contains("T1 D6 Z-10;old"))
        << note;
    Shot("tool-defined-again-dialog.png");
    ClickCentre(form->GetAcceptButton());
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000)) << "OK closes the dialog";
    const std::string written = table.loadFileAsString().toStdString();
    EXPECT_EQ(written.rfind("T1 D6 Z-10;old\nT1 D6.0 X0.0 Y0.0 Z-12.0 ", 0), 0u) << written;
}
