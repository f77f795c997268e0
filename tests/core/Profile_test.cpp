#include "core/Profile.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "TempFolderTest.h"
#include "BytesRead.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Writes the text exactly (the framework's default would turn LF into CR LF).
bool Write(const juce::File& f, const juce::String& text)
{
    return f.replaceWithText(text, false, false, "\n");
}

struct SelectCase { std::vector<const char*> args; const char* expected; };

class ProfileSelect : public ::testing::TestWithParam<SelectCase> {};

TEST_P(ProfileSelect, PicksTheArgumentAUserMeant)
{
    juce::StringArray args;
    for (auto* a : GetParam().args) args.add(a);
    EXPECT_EQ(Profile::SelectProfileArgument(args), juce::String(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileSelect, ::testing::Values(
    SelectCase{ {}, "" },
    SelectCase{ { "-P", "Lathe" }, "Lathe" },
    SelectCase{ { "profile" }, "" },
    SelectCase{ { "/p", "X", "/P", "Y" }, "Y" },
    SelectCase{ { "PROFILE", "Z" }, "Z" },
    SelectCase{ { "-P", "Mill.settings" }, "Mill.settings" },   // the switch's argument is taken unchanged
    SelectCase{ { "Mill.settings" }, "Mill" },                  // names no existing file
    // A path or a longer word is not a switch and swallows nothing.
    SelectCase{ { "/projects/a.nc" }, "" },
    SelectCase{ { "/pub/x.nc", "Y" }, "" },
    SelectCase{ { "-Px", "Y" }, "" },
    SelectCase{ { "profiles", "Y" }, "" },
    SelectCase{ { "-P" }, "" }));

class ProfileFolder : public TempFolderTest
{
protected:
    juce::File root, exe;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        root = dir;
        exe = root.getChildFile("vantrello");
        ASSERT_TRUE(Write(exe, "host"));
    }

    void TearDown() override
    {
        SettingsData::Shutdown();
        TempFolderTest::TearDown();
    }

    juce::File Folder(const char* name) { return root.getChildFile("Profiles").getChildFile(name); }
};

TEST_F(ProfileFolder, ExistingSettingsFileSelectsItsFolder)
{
    auto settings = Folder("Mill").getChildFile("Settings.settings");
    ASSERT_TRUE(settings.create());
    EXPECT_EQ(Profile::SelectProfileArgument({ settings.getFullPathName() }), "Mill");
}

TEST_F(ProfileFolder, DerivedPaths)
{
    auto d = Profile::DerivePaths("", exe);
    EXPECT_EQ(d.profileName, "Default");
    EXPECT_EQ(d.profilesFolder, root.getFullPathName() + "/Profiles/");
    EXPECT_EQ(d.oldBase, root.getFullPathName() + "/vantrello");

    auto l = Profile::DerivePaths("Lathe", exe);
    EXPECT_EQ(l.profileName, "Lathe");
    EXPECT_EQ(l.oldBase, root.getFullPathName() + "/Lathe");

    // A path names the profile folder itself.
    auto p = Profile::DerivePaths(root.getFullPathName() + "/elsewhere/Router", exe);
    EXPECT_EQ(p.profileName, "Router");
    EXPECT_EQ(p.profilesFolder, root.getFullPathName() + "/elsewhere/");
    EXPECT_EQ(p.ProfileFolder(), root.getChildFile("elsewhere/Router"));
}

TEST_F(ProfileFolder, FirstStartMigratesOldFlatLayoutOnce)
{
    auto old = [&](const char* suffix) { return root.getChildFile(juce::String("vantrello") + suffix); };
    ASSERT_TRUE(Write(old(".settings"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><units>1</units></Settings>\n"));
    ASSERT_TRUE(Write(old(".tbl"), "tools"));
    ASSERT_TRUE(Write(old(".tbl.bak"), "stale"));
    ASSERT_TRUE(Write(old(".state3"), "state"));
    ASSERT_TRUE(old(".Scripts").getChildFile("a.txt").create());

    Profile::Prepare(exe, {});
    auto folder = Folder("Default");
    EXPECT_TRUE(folder.getChildFile("ToolTable.txt").existsAsFile());
    EXPECT_EQ(folder.getChildFile("ToolTable.txt").loadFileAsString(), "tools");
    EXPECT_TRUE(folder.getChildFile("State3.txt").existsAsFile());
    EXPECT_TRUE(folder.getChildFile("Scripts/a.txt").existsAsFile());
    EXPECT_FALSE(old(".tbl").exists());
    EXPECT_FALSE(old(".tbl.bak").exists());
    EXPECT_EQ(SettingsDataInstance.units, 1);   // the migrated settings were loaded
    EXPECT_EQ(juce::String(SettingsDataInstance.profileName), "Default");
    EXPECT_EQ(juce::String(SettingsDataInstance.profilesFolder), root.getFullPathName() + "/Profiles/");
    SettingsData::Shutdown();

    // An existing folder is never touched: old files beside it stay.
    ASSERT_TRUE(Write(old(".tbl"), "newer"));
    Profile::Prepare(exe, {});
    EXPECT_TRUE(old(".tbl").existsAsFile());
    EXPECT_EQ(folder.getChildFile("ToolTable.txt").loadFileAsString(), "tools");
}

TEST_F(ProfileFolder, FailedMigrationRowKeepsTheOldFileAndIsCounted)
{
    auto old = root.getChildFile("Mill.tbl");
    ASSERT_TRUE(Write(old, "tools"));
    ASSERT_TRUE(Write(root.getChildFile("Mill.var"), "params"));
    auto folder = Folder("Mill");
    // A non-empty folder where the tool table should go: that move cannot happen.
    ASSERT_TRUE(folder.getChildFile("ToolTable.txt/x").create());

    EXPECT_EQ(Profile::MigrateOldFiles(root.getChildFile("Mill").getFullPathName(), folder), 1);
    EXPECT_EQ(old.loadFileAsString(), "tools");
    EXPECT_EQ(folder.getChildFile("Parameters.txt").loadFileAsString(), "params");
}

// A settings file named on the command line outside the Profiles folder.
TEST_F(ProfileFolder, NamedSettingsFileBecomesTheNewProfilesSettings)
{
    auto source = root.getChildFile("Downloads/shop.settings");
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><units>1</units><cnt>7</cnt></Settings>\n";
    ASSERT_TRUE(source.create());
    ASSERT_TRUE(Write(source, text));

    Profile::Prepare(exe, { source.getFullPathName() });
    EXPECT_EQ(juce::String(SettingsDataInstance.profileName), "Downloads");
    EXPECT_EQ(SettingsDataInstance.units, 1);
    EXPECT_EQ(SettingsDataInstance.cnt, 8);
    SettingsData::Shutdown();
    EXPECT_EQ(source.loadFileAsString(), text);   // the user's file is never written
    EXPECT_TRUE(Folder("Downloads").getChildFile("Settings.settings").loadFileAsString().contains("<cnt>8</cnt>"));
    EXPECT_EQ(Folder("Downloads").findChildFiles(juce::File::findFilesAndDirectories, false).size(), 1);
}

// A FIFO named as the settings file would hold the start until someone wrote
// to it: it is not read, the start goes on with defaults, and says why.
TEST_F(ProfileFolder, ANamedSettingsFifoIsNotReadButNamed)
{
    ASSERT_TRUE(root.getChildFile("Downloads").createDirectory());
    auto source = root.getChildFile("Downloads/shop.settings");
    ASSERT_EQ(::mkfifo(source.getFullPathName().toRawUTF8(), 0600), 0);

    Profile::Prepare(exe, { source.getFullPathName() });
    EXPECT_EQ(juce::String(SettingsDataInstance.profileName), "Downloads");
    const juce::String said = Profile::TakeProblems().joinIntoString("\n");
    EXPECT_TRUE(said.contains(source.getFullPathName() + " was not taken over: a FIFO, not a regular file")) << said;
    EXPECT_TRUE(Folder("Downloads").getChildFile("Settings.settings").existsAsFile());
    EXPECT_TRUE(source.exists());
}

TEST_F(ProfileFolder, NamedSettingsFileNeverReplacesAProfilesOwn)
{
    auto own = Folder("Downloads").getChildFile("Settings.settings");
    ASSERT_TRUE(own.create());
    ASSERT_TRUE(Write(own, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><cnt>3</cnt></Settings>\n"));
    auto source = root.getChildFile("Downloads/shop.settings");
    ASSERT_TRUE(source.create());
    ASSERT_TRUE(Write(source, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><units>1</units></Settings>\n"));

    Profile::Prepare(exe, { source.getFullPathName() });
    EXPECT_EQ(SettingsDataInstance.cnt, 4);
    EXPECT_EQ(SettingsDataInstance.units, 0);

    // A switch after the file chooses the profile, and nothing is copied.
    SettingsData::Shutdown();
    Profile::Prepare(exe, { source.getFullPathName(), "-P", "Lathe" });
    EXPECT_EQ(SettingsDataInstance.units, 0);
    EXPECT_EQ(juce::String(SettingsDataInstance.profileName), "Lathe");
}

TEST_F(ProfileFolder, NewProfileGetsAnEmptySettingsFileAtOnce)
{
    Profile::Prepare(exe, { "-P", "Lathe" });
    auto file = Folder("Lathe").getChildFile("Settings.settings");
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(SettingsDataInstance.cnt, 1);
    EXPECT_EQ(RecentFilesList.size(), 0);
}

TEST_F(ProfileFolder, UnreadableSettingsFileIsMovedAsideNotOverwritten)
{
    auto file = Folder("Default").getChildFile("Settings.settings");
    ASSERT_TRUE(file.create());
    const juce::String broken = "<?xml version=\"1.0\"?><Settings><cnt>9</cnt><units>";
    ASSERT_TRUE(Write(file, broken));

    Profile::Prepare(exe, {});
    auto backup = Profile::LastSettingsBackup();
    ASSERT_TRUE(backup.existsAsFile());
    EXPECT_EQ(backup.loadFileAsString(), broken);
    EXPECT_EQ(SettingsDataInstance.cnt, 1);     // started with defaults
    SettingsData::Shutdown();
    EXPECT_EQ(backup.loadFileAsString(), broken);
    EXPECT_TRUE(file.loadFileAsString().contains("<cnt>1</cnt>"));
}

TEST_F(ProfileFolder, ForeignRootTagIsKeptToo)
{
    auto file = Folder("Default").getChildFile("Settings.settings");
    ASSERT_TRUE(file.create());
    const juce::String foreign = "<?xml version=\"1.0\"?>\n<Other><cnt>5</cnt></Other>\n";
    ASSERT_TRUE(Write(file, foreign));
    Profile::Prepare(exe, {});
    EXPECT_EQ(Profile::LastSettingsBackup().loadFileAsString(), foreign);
}

TEST_F(ProfileFolder, UnwritableProfileOffersTheSamples)
{
    // A file where the Profiles folder should be: nothing can be created below it.
    ASSERT_TRUE(Write(root.getChildFile("Profiles"), "not a folder"));
    ASSERT_TRUE(root.getChildFile("Samples/Square.nc").create());
    ASSERT_TRUE(root.getChildFile("Samples/Sakura.dxf").create());
    ASSERT_TRUE(root.getChildFile("Samples/Sub").createDirectory());

    Profile::Prepare(exe, {});
    ASSERT_EQ(RecentFilesList.size(), 2);
    EXPECT_EQ(RecentFilesList[0], root.getChildFile("Samples/Square.nc").getFullPathName());
    EXPECT_EQ(RecentFilesList[1], root.getChildFile("Samples/Sakura.dxf").getFullPathName());
    EXPECT_EQ(juce::String(SettingsDataInstance.gcodeSubprocedureFolders),
              root.getChildFile("Samples/Sub").getFullPathName());
}

TEST_F(ProfileFolder, LanguageFromSettingsIsLoaded)
{
    ASSERT_TRUE(root.getChildFile("Lang/Deutsch.txt").create());
    ASSERT_TRUE(Write(root.getChildFile("Lang/Deutsch.txt"), "(name,Deutsch)\nCancel=Abbrechen\n"));
    auto file = Folder("Default").getChildFile("Settings.settings");
    ASSERT_TRUE(file.create());
    ASSERT_TRUE(Write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><lang>Deutsch.txt</lang></Settings>\n"));

    Profile::Prepare(exe, {});
    ASSERT_NE(TranslationTableInstance, nullptr);
    EXPECT_EQ(TranslationTableInstance->Translate("Cancel"), "Abbrechen");
    EXPECT_EQ(TranslationTableInstance->GetLanguageCount(), 2);
}
}

namespace
{
// A move that failed at the first start is reported with what was kept
// where; the next start finds the profile folder there and leaves it as it
// is, naming in the log each old file it did not migrate and why.
TEST_F(ProfileFolder, AFailedMigrationIsReportedAndTheExistingFolderLeftAlone)
{
    auto old = root.getChildFile("vantrello.tbl");
    ASSERT_TRUE(Write(old, "tools"));
    auto folder = Folder("Default");
    ASSERT_TRUE(folder.getChildFile("ToolTable.txt/x").create());   // in the way of the first start's move
    EXPECT_EQ(Profile::MigrateOldFiles(root.getChildFile("vantrello").getFullPathName(), folder, true), 1);
    const juce::StringArray problems = Profile::TakeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(old.getFullPathName())) << problems[0];
    EXPECT_TRUE(problems[0].contains("kept")) << problems[0];
    EXPECT_TRUE(Profile::TakeProblems().isEmpty());

    ASSERT_TRUE(folder.getChildFile("ToolTable.txt").deleteRecursively());
    ASSERT_TRUE(Write(root.getChildFile("vantrello.tbl.bak"), "stale"));
    Profile::Prepare(exe, {});
    EXPECT_FALSE(folder.getChildFile("ToolTable.txt").exists());
    EXPECT_EQ(old.loadFileAsString(), "tools");
    EXPECT_TRUE(root.getChildFile("vantrello.tbl.bak").existsAsFile());
    const juce::StringArray notes = Profile::TakeNotes();
    const juce::String said = notes.joinIntoString("\n");
    EXPECT_TRUE(said.contains(old.getFullPathName() + " was not moved")) << said;
    EXPECT_TRUE(said.contains("existed already")) << said;
    SettingsData::Shutdown();
}

// A text too long for its field is refused whole, said, and the field keeps
// its value: a cut path could name another program.
TEST_F(ProfileFolder, ATextTooLongForItsFieldIsRefusedNotCut)
{
    auto file = Folder("Default").getChildFile("Settings.settings");
    ASSERT_TRUE(file.create());
    const juce::String tooLong = "/bin/ls" + juce::String::repeatedString("x", 100000);
    ASSERT_TRUE(Write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><gcodeExecWhitelist>" + tooLong
                                + "</gcodeExecWhitelist><description>Mill</description></Settings>\n"));
    const juce::String before(SettingsDataInstance.gcodeExecWhitelist);
    Profile::Prepare(exe, {});
    EXPECT_EQ(juce::String(SettingsDataInstance.gcodeExecWhitelist), before);
    EXPECT_EQ(juce::String(SettingsDataInstance.description), "Mill");
    const juce::StringArray problems = Profile::TakeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("gcodeExecWhitelist")) << problems[0];
}

// A settings file far larger than any settings is not read at each start and
// written back at each exit: it is kept aside, and said so.
TEST_F(ProfileFolder, AHugeSettingsFileIsKeptAside)
{
    auto file = Folder("Default").getChildFile("Settings.settings");
    ASSERT_TRUE(file.create());
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>";
        const juce::String key = "<unknownKey>" + juce::String::repeatedString("v", 1000) + "</unknownKey>\n";
        for (int i = 0; i < 17 * 1024; ++i) out << key;
        out << "</Settings>\n";
    }
    const juce::int64 size = file.getSize();
    Profile::Prepare(exe, {});
    const juce::File backup = Profile::LastSettingsBackup();
    ASSERT_TRUE(backup.existsAsFile());
    EXPECT_EQ(backup.getSize(), size);
    const juce::StringArray problems = Profile::TakeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(backup.getFullPathName())) << problems[0];
    SettingsData::Shutdown();
    EXPECT_LT(file.getSize(), 1024 * 1024);
}

// A valid settings file padded to 600 MB, as the profile's own file or named
// on the command line, is refused by its size before a byte of it is read:
// the start goes on with defaults (the own file kept aside), and says why.
TEST_F(ProfileFolder, ASettingsFilePaddedTo600MBIsRefusedUnreadOnEitherRoad)
{
    const juce::int64 huge = juce::int64(600) * 1024 * 1024;
    const std::string valid = "<?xml version=\"1.0\"?>\n<Settings><description>Padded</description></Settings>\n";
    ASSERT_TRUE(root.getChildFile("Downloads").createDirectory());
    const juce::File named = root.getChildFile("Downloads/shop.settings");
    const juce::File own = Folder("Default").getChildFile("Settings.settings");
    ASSERT_TRUE(own.getParentDirectory().createDirectory());
    struct Case { juce::File file; juce::StringArray args; juce::String said; juce::File settings; };
    const Case cases[] = {
        { named, { named.getFullPathName() },
          named.getFullPathName() + " was not taken over: " + MySettings::TooLargeText(huge) + ".",
          Folder("Downloads").getChildFile("Settings.settings") },
        { own, {}, own.getFullPathName() + " could not be read (" + MySettings::TooLargeText(huge) + "); it was kept as ",
          own },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file.getFullPathName());
        ASSERT_TRUE(BytesRead::SparseFile(c.file.getFullPathName().toStdString(), valid, huge));
        const juce::int64 before = BytesRead::SoFar();
        Profile::Prepare(exe, c.args);
        if (before >= 0)
        {
            EXPECT_LT(BytesRead::SoFar() - before, 4 * 1024 * 1024) << "the padded file was read";
        }
        const juce::String said = Profile::TakeProblems().joinIntoString("\n");
        EXPECT_TRUE(said.contains(c.said)) << said;
        EXPECT_NE(juce::String(SettingsDataInstance.description), "Padded");
        SettingsData::Shutdown();
        EXPECT_LT(c.settings.getSize(), 1024 * 1024) << "the profile's settings are the defaults";
    }
    EXPECT_EQ(named.getSize(), huge) << "the named file is left as it was";
    EXPECT_EQ(Profile::LastSettingsBackup().getSize(), huge) << "the own file is kept aside whole";
}

// What a save killed before its rename left in the profile is removed at the
// next start.
TEST_F(ProfileFolder, StaleTemporaryFilesAreRemovedAtStart)
{
    auto folder = Folder("Default");
    ASSERT_TRUE(folder.createDirectory());
    const juce::File stale = folder.getChildFile("ToolTable.txt.tmp99999999_1");
    ASSERT_TRUE(stale.create());
    Profile::Prepare(exe, {});
    EXPECT_FALSE(stale.exists());
    EXPECT_EQ(Profile::TakeNotes().size(), 1);
}
}

namespace
{
// The stored language is looked up in the language list: a name that leads
// out of the folder loads nothing and is said; a display name stored by an
// older version still finds its file.
TEST_F(ProfileFolder, StoredLanguagesAreLookedUpInTheList)
{
    ASSERT_TRUE(root.getChildFile("Lang").createDirectory());
    ASSERT_TRUE(Write(root.getChildFile("Lang/de.txt"), "(name,Deutsch)\nCancel=Abbrechen\n"));
    ASSERT_TRUE(Write(root.getChildFile("secret.txt"), "(name,X)\nCancel=Geheim\n"));
    auto file = Folder("Default").getChildFile("Settings.settings");
    ASSERT_TRUE(file.create());
    const struct { const char* lang; const char* cancel; int problems; } rows[] = {
        { "de.txt", "Abbrechen", 0 },
        { "Deutsch", "Abbrechen", 0 },
        { "../secret.txt", "Cancel", 1 },
        { "../../../../etc/passwd", "Cancel", 1 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.lang);
        ASSERT_TRUE(Write(file, juce::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><lang>") + r.lang
                                    + "</lang></Settings>\n"));
        Profile::Prepare(exe, {});
        EXPECT_EQ(TranslationTableInstance->Translate("Cancel"), r.cancel);
        EXPECT_EQ(Profile::TakeProblems().size(), r.problems);
        SettingsData::Shutdown();
    }
}
}
