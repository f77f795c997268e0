// The "File" menu in the whole application: a drawing opened by the command
// shows its options in a "Vantrello Import" window and, accepted, becomes
// the previewed program and the first recent file; a profile settings file
// opened by type replaces the settings and the window follows; a backup
// holds the log window's reports.
#include "AppWindowTest.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include "command/file/BackupHandlers.h"
#include "command/file/FileHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/MySettings.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgCAD.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/MyDocumentWindow.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include "BytesRead.h"
#include "../../command/PipeClient.h"
#include "gui/gcodelist/Comp_GCode.h"
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// One line from (0, 0) to (10, 5).
const char* const lineDrawing = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n5.0\n"
                                "31\n0.0\n0\nENDSEC\n0\nEOF\n";

class FileCommandsApp : public AppWindowTest
{
protected:
    /// Runs `step` on the message thread once `ready` holds: the file dialog
    /// and the password prompt run modal loops of their own, and what the
    /// person does in them happens inside those loops.
    static void WhenReady(std::function<bool()> ready, std::function<void()> step)
    {
        juce::Timer::callAfterDelay(50, [ready, step] {
            if (ready()) step();
            else WhenReady(ready, step);
        });
    }

    /// A profile whose settings are protected by a password not yet given in
    /// this run, with X's travel ending at 200, and a settings file beside it
    /// that lets X travel to 5000.
    juce::File ProtectedProfileAndWiderSettings()
    {
        std::wcsncpy(SettingsDataInstance.password, L"chips", 31);
        SettingsDataInstance.passwordAccepted = 0;
        SettingsDataInstance.motionLimitPos[0] = 200;
        SettingsDataInstance.displayDialogNative = 0;
        const juce::File file = dir.getChildFile("other").getChildFile("e.settings");
        EXPECT_TRUE(file.getParentDirectory().createDirectory());
        EXPECT_TRUE(file.replaceWithText("<Settings><motionLimitPos0>5000</motionLimitPos0></Settings>\n"));
        return file;
    }

    static int LogLinesWith(const juce::String& text)
    {
        int n = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines()) n += line.contains(text) ? 1 : 0;
        return n;
    }

    static double X() { return ControllerStateInstance->Snapshot().machinePos[0]; }
};
}

TEST_F(FileCommandsApp, ADrawingIsImportedThroughItsOptionsAndBecomesTheFirstRecentFile)
{
    const juce::File drawing = dir.getChildFile("Part.DXF");
    ASSERT_TRUE(drawing.replaceWithText(lineDrawing));

    // Cancel: the program and the settings stay.
    CommandInstance->Files().OpenFile(drawing);
    ASSERT_TRUE(PumpUntil([] { return ImportWindow() != nullptr; })) << "no import window";
    auto* form = dynamic_cast<Form_DlgCAD*>(ImportWindow()->getContentComponent());
    ASSERT_NE(form, nullptr);
    form->GetCancelButton().triggerClick();
    ASSERT_TRUE(PumpUntil([] { return ImportWindow() == nullptr; }));
    Pump(300);
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), 0);

    CommandInstance->Files().OpenFile(drawing);
    ASSERT_TRUE(PumpUntil([] { return ImportWindow() != nullptr; }));
    form = dynamic_cast<Form_DlgCAD*>(ImportWindow()->getContentComponent());
    ASSERT_NE(form, nullptr);
    form->GetRecord().FeedSpeed = 777;
    form->GetOkButton().triggerClick();
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); })) << "the import was never previewed";
    EXPECT_TRUE(StoreText().contains("X10")) << StoreText();
    EXPECT_DOUBLE_EQ(SettingsDataInstance.importCAD_FeedSpeed, 777);
    ASSERT_FALSE(RecentFilesList.isEmpty());
    EXPECT_EQ(RecentFilesList[0], drawing.getFullPathName());
    EXPECT_EQ(CommandInstance->GetItem(6)->displayText, drawing.getFullPathName());
}

TEST_F(FileCommandsApp, ASettingsFileOpensAsTheSettingsInForceAndTheWindowFollows)
{
    MySettings other(juce::File(), "Settings");
    other.saveDelay = -1;
    MySettings* own = MySettingsInstance;
    // The other profile's settings: this one's with a new description.
    const SettingsData before = SettingsDataInstance;
    std::wcsncpy(SettingsDataInstance.description, L"Second Mill", 260);
    MySettingsInstance = &other;
    SettingsData::Save();
    const juce::File file = dir.getChildFile("second.settings");
    ASSERT_TRUE(SettingsData::SaveToFile(file.getFullPathName().toWideCharPointer()));
    MySettingsInstance = own;
    // Only the description goes back: the engine and the simulator read the rest meanwhile.
    std::wcsncpy(SettingsDataInstance.description, before.description, 260);

    CommandInstance->Files().OpenFile(file);
    EXPECT_EQ(juce::String(SettingsDataInstance.description), "Second Mill");
    EXPECT_EQ(SettingsDataInstance.loadedFromOtherFile, 1) << "opened: the profile's own file is left alone";
    EXPECT_EQ(MainWindowInstance->getName(), "Second Mill");
    EXPECT_TRUE(PumpUntil([] { return ControllerStateInstance->IsConnected(); })) << "the controller is open again";
}

TEST_F(FileCommandsApp, ABackupHoldsTheLogWindowsReports)
{
    juce::String error;
    const juce::File zipFile = dir.getChildFile("backup.zip");
    ASSERT_TRUE(CommandInstance->Backup().BackupProfileTo(zipFile, error)) << error;
    juce::ZipFile zip(zipFile);
    for (const char* name : { "Data/log_computer.txt", "Data/log_device.txt", "Data/log_usb.txt" })
    {
        const juce::ZipFile::ZipEntry* entry = zip.getEntry(name);
        ASSERT_NE(entry, nullptr) << name;
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(*entry));
        EXPECT_GT(in->readEntireStreamAsString().length(), 10) << name;
    }
}

// Before, a settings file opened from the menu replaced the settings of a
// profile protected by a password without asking for it, said nothing, and
// emptied the loaded program.
TEST_F(FileCommandsApp, SettingsOpenedFromTheMenuAskForThePasswordAndKeepTheProgram)
{
    const juce::File file = ProtectedProfileAndWiderSettings();
    OpenProgram("part.nc", "G21 G90\nG1 X10 F600\nG1 Y10\nM30\n");
    const int lines = Interpreter::ProgramStoreInstance->GetLineCount();
    ASSERT_EQ(lines, 4);
    struct Case { const char* typed; double limit; const char* logged; };
    const Case cases[] = {
        { "wrong", 200, "Settings not loaded from " },
        { "chips", 5000, "Settings loaded from " },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        bool chosen = false, asked = false;
        // The person picks the file in File > Open ..., then answers the prompt.
        WhenReady([] { return OnScreen<juce::FileChooserDialogBox>() != nullptr; }, [&] {
            auto* box = OnScreen<juce::FileChooserDialogBox>();
            FindIn<juce::FileBrowserComponent>(*box)->setFileName(file.getFullPathName());
            if (juce::Button* open = ButtonOf(*box, "Open")) ClickCentre(*open);
            else box->exitModalState(0);
            chosen = true;
        });
        WhenReady([] { return OpenAlert() != nullptr && OpenAlert()->getName() == "Password Required"; }, [&] {
            juce::AlertWindow* prompt = OpenAlert();
            asked = true;
            if (juce::TextEditor* field = prompt->getTextEditor("password"))
            {
                field->setText(c.typed);
                field->grabKeyboardFocus();
            }
            ClickAlertButton("OK");
        });
        const int logged = LogLinesWith(c.logged + file.getFullPathName());
        juce::Component* item = OpenMenu("File", "Open ...");
        ASSERT_NE(item, nullptr);
        ClickMenuItem(*item);
        ASSERT_TRUE(PumpUntil([&] { return chosen && asked; }, 20000)) << "chosen " << chosen << ", asked " << asked;
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
        EXPECT_TRUE(PumpUntil([&] { return LogLinesWith(c.logged + file.getFullPathName()) > logged; }, 5000))
            << MainFormInstance->GetLogLines().joinIntoString("\n");
        EXPECT_EQ(SettingsDataInstance.motionLimitPos[0], c.limit);
        EXPECT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }, 5000)) << "no preview";
        EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), lines) << "the program was dropped";
        EXPECT_TRUE(StoreText().contains("G1 Y10")) << StoreText();
    }
}

// Before, the pipe's "open" of a settings file took them in a profile
// protected by a password, with no word in the log, and dropped the program
// a client had sent: an MDI move then went past the profile's travel limit.
TEST_F(FileCommandsApp, SettingsOpenedFromThePipeInAProtectedProfileAreRefusedWithTheReason)
{
    const juce::File file = ProtectedProfileAndWiderSettings();
    PipeClient pipe(dir);
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    ASSERT_TRUE(pipe.Send("gcode G21 G90|G1 X10 F600|G1 Y10|M30\n"));
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }, 10000)) << "no program";
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsBusy(); }));
    ASSERT_EQ(pipe.Ask("linecount"), "4\n");

    ASSERT_TRUE(pipe.Send("open " + file.getFullPathName().toStdString() + "\n"));
    const juce::String why = "Settings not loaded from " + file.getFullPathName()
                             + ": the settings are protected by a password, which a command from the pipe cannot give.";
    EXPECT_TRUE(PumpUntil([&] { return LogLinesWith(why) == 1; }, 5000))
        << MainFormInstance->GetLogLines().joinIntoString("\n");
    EXPECT_EQ(OpenAlert(), nullptr) << "a prompt nobody at the pipe can answer";
    EXPECT_EQ(SettingsDataInstance.motionLimitPos[0], 200);
    EXPECT_EQ(pipe.Ask("linecount"), "4\n") << "the program was dropped";

    // The machine keeps the profile's travel.
    ASSERT_TRUE(pipe.Send("mdi G0 X300\n"));
    Pump(3000);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }, 10000));
    EXPECT_LE(X(), 200.0 + 1e-6);
    if (juce::AlertWindow* alert = OpenAlert()) alert->exitModalState(0);
}

// Before, a recent file that was gone did nothing when chosen from File >
// Recent Files, and left the list without a word. The window says which
// file and why, and that it left the list; the program loaded stays, and
// the next recent file opens.
TEST_F(FileCommandsApp, AVanishedRecentFileChosenFromTheMenuIsNamedWithTheReasonAndTheProgramStays)
{
    OpenProgram("other.nc", "G21 G90\nG1 X3 F600\nM30\n");
    OpenProgram("gone.nc", "G21 G90\nG1 X5 F600\nM30\n");
    OpenProgram("part.nc", "G21 G90\nG1 X10 F600\nG1 Y10\nM30\n");
    const juce::String gone = dir.getChildFile("gone.nc").getFullPathName();
    const juce::String other = dir.getChildFile("other.nc").getFullPathName();
    ASSERT_TRUE(RecentFilesList.contains(gone));
    ASSERT_TRUE(juce::File(gone).deleteFile());
    const int logged = LogLinesWith(gone);

    juce::Component* item = OpenSubmenu("File", "Recent Files", gone);
    ASSERT_NE(item, nullptr) << "no File > Recent Files > " << gone;
    ClickMenuItem(*item);
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000)) << "no word of it";
    const juce::String text = alert->getDescription();
    EXPECT_TRUE(text.contains(gone)) << text;
    EXPECT_TRUE(text.contains("Reason: there is no such file")) << text;
    EXPECT_TRUE(text.contains("It was taken off File > Recent Files.")) << text;
    Shot("recent-file-gone.png");
    const juce::String said = "Not opened: " + gone + ": there is no such file.";
    EXPECT_EQ(MainFormInstance->GetStatusText(), said);
    EXPECT_EQ(LogLinesWith(said), 1) << MainFormInstance->GetLogLines().joinIntoString("\n");
    // The log keeps the alert too.
    EXPECT_EQ(LogLinesWith("It was taken off File > Recent Files."), 1);
    EXPECT_EQ(LogLinesWith(gone), logged + 2) << MainFormInstance->GetLogLines().joinIntoString("\n");
    EXPECT_FALSE(RecentFilesList.contains(gone));
    EXPECT_TRUE(StoreText().contains("G1 Y10")) << "the program loaded before stays";
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), 4);
    EXPECT_TRUE(GCode_LoaderInstance->IsLoaded());
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));

    // The next choice of the list opens its file.
    item = OpenSubmenu("File", "Recent Files", other);
    ASSERT_NE(item, nullptr) << "no File > Recent Files > " << other;
    ClickMenuItem(*item);
    EXPECT_TRUE(PumpUntil([] { return StoreText().contains("G1 X3"); }, 10000)) << StoreText();
    EXPECT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }, 10000));
    EXPECT_EQ(OpenAlert(), nullptr);
}

// A settings file chosen in File > Open ... that this program does not read
// (a valid one padded to 600 MB, which once held the window 24 s and took
// gigabytes before it loaded; UTF-16 without its mark, which said nothing)
// is refused with what it is in an alert, the status line and the log; it
// is not read, the settings and the program stay, and the next settings
// file loads.
TEST_F(FileCommandsApp, ASettingsFileThisProgramDoesNotReadIsRefusedInTheWindowAndTheNextLoads)
{
    SettingsDataInstance.displayDialogNative = 0;
    SettingsDataInstance.motionLimitPos[0] = 200;
    OpenProgram("part.nc", "G21 G90\nG1 X10 F600\nG1 Y10\nM30\n");
    const std::string valid = "<?xml version=\"1.0\"?><Settings><motionLimitPos0>5000</motionLimitPos0></Settings>";
    const juce::int64 huge = juce::int64(600) * 1024 * 1024;
    const juce::File padded = dir.getChildFile("padded.settings");
    ASSERT_TRUE(BytesRead::SparseFile(padded.getFullPathName().toStdString(), valid, huge));
    std::string utf16;
    for (char c : valid) utf16 += std::string { c, '\0' };
    const juce::File wide = dir.getChildFile("wide.settings");
    ASSERT_TRUE(wide.replaceWithData(utf16.data(), utf16.size()));
    const juce::File good = dir.getChildFile("good.settings");
    ASSERT_TRUE(good.replaceWithData(valid.data(), valid.size()));

    struct Case { juce::File file; juce::String why; double limit; };
    const Case cases[] = {
        { padded, MySettings::TooLargeText(huge), 200 },
        { wide, "it is UTF-16 (little-endian), not a settings file this program reads (UTF-8 text)", 200 },
        { good, {}, 5000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        bool chosen = false;
        juce::int64 readBefore = -1;
        WhenReady([] { return OnScreen<juce::FileChooserDialogBox>() != nullptr; }, [&] {
            auto* box = OnScreen<juce::FileChooserDialogBox>();
            FindIn<juce::FileBrowserComponent>(*box)->setFileName(c.file.getFullPathName());
            readBefore = BytesRead::SoFar();
            if (juce::Button* open = ButtonOf(*box, "Open")) ClickCentre(*open);
            else box->exitModalState(0);
            chosen = true;
        });
        juce::Component* item = OpenMenu("File", "Open ...");
        ASSERT_NE(item, nullptr);
        ClickMenuItem(*item);
        ASSERT_TRUE(PumpUntil([&] { return chosen; }, 20000));
        if (c.why.isEmpty())
        {
            EXPECT_TRUE(PumpUntil([&] { return LogLinesWith("Settings loaded from " + c.file.getFullPathName()) == 1; }, 5000))
                << MainFormInstance->GetLogLines().joinIntoString("\n");
            EXPECT_EQ(OpenAlert(), nullptr);
        }
        else
        {
            juce::AlertWindow* alert = nullptr;
            ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000)) << "no alert";
            if (readBefore >= 0)
            {
                EXPECT_LT(BytesRead::SoFar() - readBefore, 8 * 1024 * 1024) << "the file was read";
            }
            const juce::String text = alert->getDescription();
            EXPECT_TRUE(text.contains(c.file.getFullPathName())) << text;
            EXPECT_TRUE(text.contains("Reason: " + c.why)) << text;
            EXPECT_TRUE(text.contains("The settings in force are kept.")) << text;
            Shot(("settings-refused-" + c.file.getFileNameWithoutExtension() + ".png").toRawUTF8());
            const juce::String said = "Settings not loaded from " + c.file.getFullPathName() + ": " + c.why
                                      + "; the settings in force are kept.";
            EXPECT_EQ(MainFormInstance->GetStatusText(), said);
            EXPECT_EQ(LogLinesWith(said), 1) << MainFormInstance->GetLogLines().joinIntoString("\n");
            ClickAlertButton("OK");
            ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
        }
        EXPECT_EQ(SettingsDataInstance.motionLimitPos[0], c.limit);
        EXPECT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }, 5000)) << "no preview";
        EXPECT_TRUE(StoreText().contains("G1 Y10")) << "the program was dropped";
    }
}

// The pipe's "open" of a settings file padded to 600 MB is refused by its
// size, unread, in the log and the status line; the program a client sent
// stays, and the next line is acted on.
TEST_F(FileCommandsApp, APaddedSettingsFileOpenedFromThePipeIsRefusedUnreadAndThePipeGoesOn)
{
    const juce::int64 huge = juce::int64(600) * 1024 * 1024;
    const juce::File padded = dir.getChildFile("padded.settings");
    ASSERT_TRUE(BytesRead::SparseFile(padded.getFullPathName().toStdString(),
                                      "<Settings><motionLimitPos0>5000</motionLimitPos0></Settings>", huge));
    SettingsDataInstance.motionLimitPos[0] = 200;
    PipeClient pipe(dir);
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    ASSERT_TRUE(pipe.Send("gcode G21 G90|G1 X10 F600|G1 Y10|M30\n"));
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }, 10000)) << "no program";
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsBusy(); }));

    const juce::int64 readBefore = BytesRead::SoFar();
    ASSERT_TRUE(pipe.Send("open " + padded.getFullPathName().toStdString() + "\n"));
    const juce::String said = "Settings not loaded from " + padded.getFullPathName() + ": "
                              + MySettings::TooLargeText(huge) + "; the settings in force are kept.";
    EXPECT_TRUE(PumpUntil([&] { return LogLinesWith(said) == 1; }, 5000))
        << MainFormInstance->GetLogLines().joinIntoString("\n");
    if (readBefore >= 0)
    {
        EXPECT_LT(BytesRead::SoFar() - readBefore, 8 * 1024 * 1024) << "the file was read";
    }
    EXPECT_EQ(MainFormInstance->GetStatusText(), said);
    EXPECT_EQ(SettingsDataInstance.motionLimitPos[0], 200);
    EXPECT_EQ(pipe.Ask("linecount"), "4\n") << "the program was dropped";
}
