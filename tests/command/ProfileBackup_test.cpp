// The profile backup through the command object: what the zip holds, and
// that a backup that cannot be written leaves no partial file behind.
#include "TempFolderTest.h"
#include "command/dispatch/Command.h"
#include "command/settings/SettingsHandOut.h"
#include "command/file/BackupHandlers.h"
#include "core/SettingsData.h"
#include <cwchar>

namespace
{
// Each test gets a small profile on disk under the temporary folder, and the global settings are
// pointed at it before the command object is built. The tests then call the backup through that
// object and judge it by the files it leaves directly in the temporary folder.
class ProfileBackupTest : public TempFolderTest
{
protected:
    // Copied when the fixture is constructed, so it holds the global settings as they were before
    // SetUp overwrites the folder and name.
    SettingsData saved = SettingsDataInstance;
    std::unique_ptr<Command> command;
    juce::File profile;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        profile = dir.getChildFile("Profiles/Mill");
        ASSERT_TRUE(profile.getChildFile("Scripts").createDirectory());
        ASSERT_TRUE(profile.getChildFile("Vantrello.settings").replaceWithText("a=1"));
        ASSERT_TRUE(profile.getChildFile("Scripts/UD1.gcode").replaceWithText("G0 X1"));
        const juce::String parent = dir.getChildFile("Profiles").getFullPathName() + "/";
        // wcsncpy fills the rest of the 4096 characters with nulls, so nothing of a longer earlier
        // value remains.
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, L"Mill", 4096);
        SettingsHandOut::HandOut();
        command = std::make_unique<Command>(Command::KeyMap {});
    }
    void TearDown() override
    {
        // The command object goes first, while the settings it was built under are still in force;
        // only then are the saved ones put back and handed out again.
        command.reset();
        SettingsDataInstance = saved;
        SettingsHandOut::HandOut();
        TempFolderTest::TearDown();
    }
};
}

TEST_F(ProfileBackupTest, TheZipHoldsTheProfileAndTheProgramText)
{
    juce::String error;
    ASSERT_TRUE(command->Backup().BackupProfileTo(dir.getChildFile("backup"), error)) << error;
    const juce::File zipFile = dir.getChildFile("backup.zip");
    ASSERT_TRUE(zipFile.existsAsFile()) << "\".zip\" is added to a name without an extension";
    juce::ZipFile zip(zipFile);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i) names.add(zip.getEntry(i)->filename);
    // Sorting, with case respected, makes the comparison independent of the order in which entries
    // were written.
    names.sort(false);
    EXPECT_EQ(names.joinIntoString("|"), "Data/gcode.txt|Data/log_computer.txt|Data/log_device.txt|Data/log_usb.txt|"
                                         "Data/params.txt|Data/paramsn.txt|Data/trans.txt|Data/warp.txt|"
                                         "Scripts/UD1.gcode|Vantrello.settings");
    std::unique_ptr<juce::InputStream> ud(zip.createStreamForEntry(*zip.getEntry("Scripts/UD1.gcode")));
    ASSERT_NE(ud, nullptr);
    EXPECT_EQ(ud->readEntireStreamAsString(), "G0 X1");
    // Only direct children that are files count, so the Profiles folder is left out and the one
    // file is backup.zip.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFiles), 1) << "no temporary file is left";
}

TEST_F(ProfileBackupTest, AFailedBackupLeavesNoPartialZipAndKeepsTheOldOne)
{
    juce::String error;
    EXPECT_FALSE(command->Backup().BackupProfileTo(dir.getChildFile("missing/folder/b.zip"), error));
    EXPECT_TRUE(error.contains("b.zip")) << error;
    EXPECT_FALSE(dir.getChildFile("missing").exists());

    // A profile file that cannot be read fails the archive part-way.
    const juce::File old = dir.getChildFile("old.zip");
    ASSERT_TRUE(old.replaceWithText("the previous backup"));
    // On Linux this link opens normally, but reading from offset 0 fails because that address is
    // not mapped, so the error comes from the read and not the open.
    ASSERT_EQ(symlink("/proc/self/mem", profile.getChildFile("broken.txt").getFullPathName().toRawUTF8()), 0);
    // Without this, the message from the first attempt could satisfy the check below.
    error.clear();
    EXPECT_FALSE(command->Backup().BackupProfileTo(old, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(old.loadFileAsString(), "the previous backup");
    // The search is not recursive, so old.zip should be the only match.
    juce::Array<juce::File> left = dir.findChildFiles(juce::File::findFiles, false);
    EXPECT_EQ(left.size(), 1) << left[left.size() - 1].getFullPathName();
}
