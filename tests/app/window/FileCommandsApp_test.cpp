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
#include <functional>

namespace
{
// One line from (0, 0) to (10, 5).
const char* const lineDrawing = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n5.0\n"
                                "31\n0.0\n0\nENDSEC\n0\nEOF\n";

class FileCommandsApp : public AppWindowTest
{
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
