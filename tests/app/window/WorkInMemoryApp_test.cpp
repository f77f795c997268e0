// A program that lives only in memory (typed in the editor and applied with
// Update) through the window: File › Open, a dropped file and File › Exit
// ask before they replace it, Save writes it to a file of the user's choice,
// the title says no file holds it, a second start's file is refused with the
// reason, Program › Reload loads its file again after the question or says
// why it cannot, and a failed import leaves the program loaded before it.
// Set VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "../../command/PipeClient.h"
#include "command/startup/InstanceLock.h"
#include "command/file/ProgramFiles.h"
#include "command/file/UnsavedProgram.h"
#include "core/SettingsData.h"
#include "dialogs/ImportOptionsForm.h"
#include "gui/MainWindow.h"
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <climits>
#include <fstream>
#include <functional>

namespace
{
const char* const typedTitle = "(no file: typed, not saved)";

// Runs `step` every 100 ms until it answers true or 100 times passed: the
// hand that works a window another one opens (a modal file chooser) while
// the test waits inside that window's own loop.
class Later : public juce::Timer
{
public:
    explicit Later(std::function<bool()> step) : step(std::move(step)) { startTimer(100); }
    ~Later() override { stopTimer(); }
    bool done = false;

private:
    void timerCallback() override
    {
        if (step() || ++ticks > 100)
        {
            done = true;
            stopTimer();
        }
    }
    std::function<bool()> step;
    int ticks = 0;
};

class WorkInMemoryApp : public WindowDriving
{
protected:
    void SetUp() override
    {
        WindowDriving::SetUp();
        // The program's own file chooser, which a test can work.
        SettingsDataInstance.displayDialogNative = 0;
    }

    static juce::String StoreText() { return Interpreter::ProgramStoreInstance->GetText(INT_MAX); }
    static juce::String StoreFile()
    {
        const wchar_t* name = Interpreter::ProgramStoreInstance->GetFileName();
        return name != nullptr ? juce::String(name) : juce::String();
    }
    static bool Loaded() { return GCode_LoaderInstance->IsLoaded() && !MainFormInstance->IsBusy(); }
    static juce::File Sample(const char* name) { return juce::File(VT_SAMPLES_DIR).getChildFile(name); }

    /// `line` typed at the end of the loaded program in the editor, applied
    /// with Update, the editor closed; the program's text after it.
    static juce::String TypeIntoProgram(const juce::String& line)
    {
        juce::DocumentWindow* window = nullptr;
        Form_Editor* form = OpenEditorForm(window);
        EXPECT_NE(form, nullptr);
        if (form == nullptr) return {};
        TypeAtEnd(*form, "\n" + line + "\n");
        ClickCentre(*ButtonOf(*form, "Update"));
        EXPECT_TRUE(PumpUntil([line] { return Loaded() && StoreText().contains(line); })) << "Update did not apply";
        ClickCentre(*window->getCloseButton());
        EXPECT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() == nullptr; }, 3000));
        Pump(200);
        return StoreText();
    }

    /// `file` dragged from a file manager and dropped on the main window.
    static void Drop(const juce::File& file)
    {
        juce::ComponentPeer* peer = MainWindowInstance->getPeer();
        ASSERT_NE(peer, nullptr);
        juce::ComponentPeer::DragInfo info;
        info.files.add(file.getFullPathName());
        info.position = peer->getComponent().getLocalPoint(MainFormInstance, MainFormInstance->getLocalBounds().getCentre());
        peer->handleDragMove(info);
        peer->handleDragDrop(info);
        Pump(100);
    }

    /// Chooses `item` of the menu `title` with the mouse.
    static void Menu(const juce::String& title, const juce::String& item)
    {
        juce::Component* entry = OpenMenu(title, item);
        ASSERT_NE(entry, nullptr) << "no " << title << " > " << item;
        ClickMenuItem(*entry);
    }

    /// The question about an unsaved program, on screen with its three answers.
    static void ExpectQuestion(const char* shot)
    {
        juce::AlertWindow* question = WaitForAlert();
        ASSERT_NE(question, nullptr) << "the typed program was replaced without a question";
        EXPECT_TRUE(question->getDescription().contains("typed or pasted")) << question->getDescription();
        for (const char* answer : { "Save", "Discard", "Cancel" })
            EXPECT_NE(ButtonOf(*question, answer), nullptr) << answer;
        Shot(shot);
    }
};
}

// File › Open, a dropped file and File › Exit ask before they replace a
// typed program: Cancel keeps it, Discard lets the file in, Save writes it
// to the file chosen and the exit goes on. The title says no file holds it.
TEST_F(WorkInMemoryApp, ATypedProgramIsNeverReplacedWithoutAQuestion)
{
    OpenSample("Square.nc");
    EXPECT_EQ(MyLookAndFeel::ProgramTitle(), Sample("Square.nc").getFullPathName());
    const juce::String typed = TypeIntoProgram("G0 X3 Y4");
    ASSERT_TRUE(typed.contains("G0 X3 Y4"));
    EXPECT_EQ(MyLookAndFeel::ProgramTitle(), typedTitle) << "the title names a file that does not hold the program";
    EXPECT_EQ(StoreFile(), "");
    Shot("typed-title.png");

    {
        SCOPED_TRACE("File > Open");
        // Old road: a file chooser at once, closed here so the test goes on.
        Later closeChooser([] {
            auto* chooser = OnScreen<juce::FileChooserDialogBox>();
            if (chooser != nullptr) chooser->exitModalState(0);
            return chooser != nullptr;
        });
        Menu("File", "Open ...");
        ExpectQuestion("typed-open-question.png");
        Answer("Cancel");
        EXPECT_EQ(StoreText(), typed);
        EXPECT_EQ(MyLookAndFeel::ProgramTitle(), typedTitle);
    }

    const juce::File other = dir.getChildFile("other.nc");
    ASSERT_TRUE(other.replaceWithText("G21 G90\nG0 X1 Y1\nM30\n"));
    {
        SCOPED_TRACE("a dropped file");
        Drop(other);
        ExpectQuestion("typed-drop-question.png");
        Answer("Cancel");
        EXPECT_EQ(StoreText(), typed);
        Drop(other);
        Answer("Discard");
        ASSERT_TRUE(PumpUntil([&other] { return Loaded() && StoreFile() == other.getFullPathName(); }));
        EXPECT_EQ(MyLookAndFeel::ProgramTitle(), other.getFullPathName());
    }

    const juce::String again = TypeIntoProgram("G0 X5 Y6");
    {
        SCOPED_TRACE("File > Exit");
        Menu("File", "Exit");
        ExpectQuestion("typed-exit-question.png");
        Answer("Cancel");
        EXPECT_EQ(StoreText(), again);
        EXPECT_TRUE(MainWindowInstance->isShowing());

        // Save asks where, in the program's file chooser; a save cancelled
        // there keeps the program and stops the exit.
        bool asked = false;
        Later cancelSave([&asked] {
            auto* chooser = OnScreen<juce::FileChooserDialogBox>();
            if (chooser == nullptr) return false;
            asked = true;
            Shot("typed-save-chooser.png");
            chooser->exitModalState(0);
            return true;
        });
        Menu("File", "Exit");
        ExpectQuestion("typed-exit-question-2.png");
        Answer("Save");
        ASSERT_TRUE(PumpUntil([&cancelSave] { return cancelSave.done; }, 15000));
        EXPECT_TRUE(asked) << "Save did not ask for a file";
        Pump(200);
        EXPECT_EQ(OpenAlert(), nullptr);
        EXPECT_EQ(StoreText(), again);
        EXPECT_TRUE(Interpreter::ProgramStoreInstance->IsUnsaved());

        // Written where the user chose, the program is that file's.
        const juce::File saved = dir.getChildFile("typed.nc");
        juce::String why;
        ASSERT_TRUE(UnsavedProgram::SaveTo(saved, why)) << why;
        EXPECT_EQ(saved.loadFileAsString(), again);
        EXPECT_EQ(StoreFile(), saved.getFullPathName());
        EXPECT_FALSE(UnsavedProgram::IsHeld());
        EXPECT_TRUE(PumpUntil([&saved] { return MyLookAndFeel::ProgramTitle() == saved.getFullPathName(); }, 1000));
        // Nothing unsaved: the exit asks nothing more.
        Menu("File", "Exit");
        Pump(300);
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

// A second start with a file, while a typed program is loaded: the file is
// not opened, the window's log says why, and the second start says so and
// fails.
TEST_F(WorkInMemoryApp, ASecondStartsFileDoesNotReplaceATypedProgram)
{
    const juce::File host = juce::File(VT_APP_DIR).getChildFile("vantrello");
    if (!host.existsAsFile()) GTEST_SKIP() << "the application is not built";
    // This test's window is the instance: it holds the lock of its pipe folder.
    InstanceLock lock(dir);
    juce::String why;
    ASSERT_EQ(lock.Acquire(why), InstanceLock::Result::First) << why;
    OpenSample("Square.nc");
    const juce::String typed = TypeIntoProgram("G0 X3 Y4");

    juce::ChildProcess second;
    ASSERT_TRUE(second.start(juce::StringArray { host.getFullPathName(), Sample("Mickey.nc").getFullPathName() }));
    // The window answers the hand-over while the second start waits.
    ASSERT_TRUE(PumpUntil([&second] { return !second.isRunning(); }, 30000)) << "the second start never ended";
    const juce::String said = second.readAllProcessOutput();
    EXPECT_EQ(second.getExitCode(), 1u) << said;
    EXPECT_TRUE(said.contains("did not open " + Sample("Mickey.nc").getFullPathName())) << said;
    EXPECT_TRUE(said.contains("typed or pasted")) << said;

    // The window's log says it (its message box needs the application
    // object, which this test process has not).
    EXPECT_TRUE(PumpUntil([] {
        return MainFormInstance->GetLogLines().joinIntoString("\n").contains("Not opened: "
                                                                              + Sample("Mickey.nc").getFullPathName());
    }, 3000)) << MainFormInstance->GetLogLines().joinIntoString("\n");
    // What to do follows the reason: the machine is free.
    const juce::String log = MainFormInstance->GetLogLines().joinIntoString("\n");
    EXPECT_TRUE(log.contains("Save or discard the typed program, then open the file again.")) << log;
    EXPECT_FALSE(log.contains("when the machine is free")) << log;
    Shot("typed-second-start.png");
    EXPECT_EQ(StoreText(), typed);
    EXPECT_EQ(MyLookAndFeel::ProgramTitle(), typedTitle);
}

// Program › Reload after an edit loads the file again once the user let the
// typed text go; a typed text that comes from no file says why nothing was
// reloaded.
TEST_F(WorkInMemoryApp, ReloadAfterAnEditLoadsTheFileAgainOrSaysWhyNot)
{
    OpenSample("Square.nc");
    const juce::String square = StoreText();
    const juce::String typed = TypeIntoProgram("G0 X3 Y4");

    Menu("Program", "Reload");
    ExpectQuestion("reload-question.png");
    Answer("Cancel");
    EXPECT_EQ(StoreText(), typed);

    Menu("Program", "Reload");
    Answer("Discard");
    ASSERT_TRUE(PumpUntil([&square] { return Loaded() && StoreText() == square; })) << StoreText();
    EXPECT_EQ(MyLookAndFeel::ProgramTitle(), Sample("Square.nc").getFullPathName());
    EXPECT_EQ(OpenAlert(), nullptr);

    // Text that came from no file (a client's "gcode"), edited.
    ProgramFiles::LoadProgramText("G21 G90\nG0 X2 Y2\nM30");
    ASSERT_TRUE(PumpUntil(Loaded));
    const juce::String fromNoFile = TypeIntoProgram("G0 X7 Y7");
    Menu("Program", "Reload");
    juce::AlertWindow* why = WaitForAlert();
    ASSERT_NE(why, nullptr) << "Reload did nothing and said nothing";
    EXPECT_TRUE(why->getDescription().contains("comes from no file")) << why->getDescription();
    EXPECT_TRUE(MainFormInstance->GetStatusText().contains("comes from no file")) << MainFormInstance->GetStatusText();
    Shot("reload-no-file.png");
    Answer("OK");
    EXPECT_EQ(StoreText(), fromNoFile);

    // A later reload of a file takes that refusal off the status line.
    Cmd().Files().OpenFile(Sample("Square.nc"));
    Answer("Discard");
    ASSERT_TRUE(PumpUntil([&square] { return Loaded() && StoreText() == square; })) << StoreText();
    Menu("Program", "Reload");
    EXPECT_TRUE(PumpUntil([] { return !MainFormInstance->GetStatusText().contains("no file"); }, 3000))
        << MainFormInstance->GetStatusText();
    EXPECT_EQ(OpenAlert(), nullptr);
}

// An import whose script throws leaves the program loaded before it: its
// text, its file in the title and its preview.
TEST_F(WorkInMemoryApp, AFailedImportLeavesTheLoadedProgram)
{
    OpenSample("Square.nc");
    const juce::String square = StoreText();
    ASSERT_TRUE(Command::GetProfileFolder().getChildFile("Scripts.txt").replaceWithText(
        "function onImportMoveFeed() { throw new Error('no feed moves here'); }\n"));
    const juce::File drawing = dir.getChildFile("part.dxf");
    ASSERT_TRUE(drawing.replaceWithText("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
                                        "0\nENDSEC\n0\nEOF\n"));
    Drop(drawing);
    ASSERT_TRUE(PumpUntil([] { return ImportWindow() != nullptr; })) << "no import window";
    Pump(100);
    auto* form = dynamic_cast<ImportOptionsForm*>(ImportWindow()->getContentComponent());
    ASSERT_NE(form, nullptr);
    if (!form->GetScripts().GetButtonState(0)) ClickCentre(*form->GetScripts().GetButton(0));
    ASSERT_TRUE(form->GetScripts().GetButtonState(0));
    ClickCentre(form->GetOkButton());

    ASSERT_TRUE(PumpUntil([] {
        juce::AlertWindow* a = OpenAlert();
        return a != nullptr && a->getName() == "Error in import file!";
    })) << "the failed import said nothing";
    juce::AlertWindow* alert = OpenAlert();
    EXPECT_TRUE(alert->getDescription().contains("no feed moves here")) << alert->getDescription();
    EXPECT_TRUE(alert->getDescription().contains("loaded before the import is loaded again")) << alert->getDescription();
    Shot("import-failed-program-kept.png");
    Answer("OK");
    ASSERT_TRUE(PumpUntil(Loaded)) << "the program before the import is not previewed";
    EXPECT_EQ(StoreText(), square);
    EXPECT_EQ(StoreFile(), Sample("Square.nc").getFullPathName());
    EXPECT_EQ(MyLookAndFeel::ProgramTitle(), Sample("Square.nc").getFullPathName());
}

// A file refused on opening leaves the program loaded before it, from a file
// and typed in the editor alike: File › Open through its dialog and the
// pipe's "open" of a file with a NUL byte, a line too long or none there,
// and the pipe's "gcode" over the typed program. The lines, the title and
// the typed text stay; the window's refusal is told in a message box, each
// one in the log with its reason.
TEST_F(WorkInMemoryApp, ARefusedFileKeepsTheLoadedProgramItsTitleAndTypedText)
{
    const auto write = [this](const char* name, const std::string& bytes) {
        const juce::File f = dir.getChildFile(name);
        std::ofstream(f.getFullPathName().toStdString(), std::ios::binary) << bytes;
        return f;
    };
    const juce::File editMe = write("edit_me.nc", "G21 G90\nG0 X0 Y0\nG1 X10 F600\nG1 Y10\nG1 X0\nG1 Y0\nG0 Z5\nM30\n");
    struct Case { juce::File file; const char* why; bool readable; };
    const Case cases[] = {
        { write("nul.nc", std::string("G21\nG0 X1\nG0 X\0" "2\nM30\n", 20)), "Line 3 holds a NUL byte", true },
        { write("long.nc", "G0 X1\n(" + std::string(300000, 'a') + ")\n"), "Line 2 is too long", true },
        { dir.getChildFile("missing.nc"), "there is no such file", false },
    };
    PipeClient pipe(dir);
    const auto logHas = [](const juce::String& text) {
        return MainFormInstance->GetLogLines().joinIntoString("\n").contains(text);
    };

    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    Cmd().Files().OpenFile(editMe);
    ASSERT_TRUE(PumpUntil([] { return Loaded() && Interpreter::ProgramStoreInstance->GetLineCount() == 8; }));
    for (const bool typed : { false, true })
    {
        SCOPED_TRACE(typed ? "a typed program" : "a program from its file");
        const juce::String text = typed ? TypeIntoProgram("G0 X3 Y4") : StoreText();
        const juce::String title = typed ? juce::String(typedTitle) : editMe.getFullPathName();
        const std::string lines = std::to_string(Interpreter::ProgramStoreInstance->GetLineCount()) + "\n";
        ASSERT_EQ(MyLookAndFeel::ProgramTitle(), title);
        const auto kept = [&] {
            EXPECT_EQ(pipe.Ask("linecount"), lines);
            EXPECT_EQ(StoreText(), text);
            EXPECT_EQ(MyLookAndFeel::ProgramTitle(), title);
            EXPECT_EQ(Interpreter::ProgramStoreInstance->IsUnsaved(), typed);
        };

        // File › Open, the file picked in its dialog (after the question
        // about the typed program, let go with Discard).
        const Case& nul = cases[0];
        Later choose([&nul] {
            auto* chooser = OnScreen<juce::FileChooserDialogBox>();
            if (chooser == nullptr) return false;
            FindIn<juce::FileBrowserComponent>(*chooser)->setFileName(nul.file.getFullPathName());
            if (juce::Button* open = ButtonOf(*chooser, "Open")) ClickCentre(*open);
            else chooser->exitModalState(0);
            return true;
        });
        Menu("File", "Open ...");
        if (typed)
        {
            ExpectQuestion("refused-open-question.png");
            // Not Answer: the refusal's box follows this one at once.
            juce::AlertWindow* question = WaitForAlert();
            ASSERT_NE(question, nullptr);
            ClickCentre(*ButtonOf(*question, "Discard"));
        }
        ASSERT_TRUE(PumpUntil([&choose] { return choose.done; }, 15000));
        juce::AlertWindow* told = WaitForAlert();
        ASSERT_NE(told, nullptr) << "the refused file was not told";
        EXPECT_EQ(told->getName(), "File not opened");
        EXPECT_TRUE(told->getDescription().contains(nul.file.getFullPathName())) << told->getDescription();
        EXPECT_TRUE(told->getDescription().contains(nul.why)) << told->getDescription();
        Shot(typed ? "refused-open-typed.png" : "refused-open-file.png");
        Answer("OK");
        EXPECT_TRUE(logHas("Not opened: " + nul.file.getFullPathName() + ": " + nul.why + "."))
            << MainFormInstance->GetLogLines().joinIntoString("\n");
        kept();

        // The pipe: a file that cannot be read is refused for what it is; one
        // that can, over a typed program, for the typed program.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.why);
            const juce::String said = typed && c.readable
                ? juce::String("Pipe: \"open\" refused: ")
                : "Not opened: " + c.file.getFullPathName() + " (sent through the command pipe): " + c.why + ".";
            const int before = MainFormInstance->GetLogLines().size();
            ASSERT_TRUE(pipe.Send("open " + c.file.getFullPathName().toStdString() + "\n"));
            EXPECT_TRUE(PumpUntil([&] {
                const juce::StringArray log = MainFormInstance->GetLogLines();
                for (int i = before; i < log.size(); ++i)
                    if (log[i].contains(said)) return true;
                return false;
            }, 5000)) << MainFormInstance->GetLogLines().joinIntoString("\n");
            EXPECT_EQ(OpenAlert(), nullptr) << "a message box nobody at the pipe can close";
            kept();
        }
        if (typed)
        {
            ASSERT_TRUE(pipe.Send("gcode G0 X1|M30\n"));
            EXPECT_TRUE(PumpUntil([&] { return logHas("Pipe: \"gcode\" refused: "); }, 5000));
            kept();
        }
    }
}
