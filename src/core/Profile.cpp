#include "core/Profile.h"
#include "core/StdoutLine.h"
#include "core/CommandLine.h"
#include "core/FileUtil.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/SettingsLoadProblems.h"
#include "core/TranslationFormat.h"
#include "core/TranslationTable.h"

namespace Profile
{
namespace
{
juce::File lastBackup;
juce::StringArray problems;   // for the window, once it is up
juce::StringArray notes;      // for the log

void Print(const juce::String& text)
{
    StdoutLine::Write(text.toStdString());
}

// A start-up problem the user must learn of: no window exists yet, so it is
// kept until the window shows it.
void Say(const juce::String& text)
{
    Print(text);
    problems.add(text);
}

void Note(const juce::String& text)
{
    Print(text);
    notes.add(text);
}

bool IsSwitch(const juce::String& a)
{
    return CommandLine::IsProfileSwitch(a);
}

struct MigrationRow { const char* oldSuffix; const char* newName; bool isFolder; };

const MigrationRow migrationRows[] = {
    { ".settings",  "Settings.settings", false },
    { ".keys",      "Keys.txt",          false },
    { ".keys.bak",  nullptr,             false },
    { ".state1",    "State1.txt",        false },
    { ".state2",    "State2.txt",        false },
    { ".state3",    "State3.txt",        false },
    { ".state4",    "State4.txt",        false },
    { ".state5",    "State5.txt",        false },
    { ".tbl",       "ToolTable.txt",     false },
    { ".tbl.bak",   nullptr,             false },
    { ".var",       "Parameters.txt",    false },
    { ".var.bak",   nullptr,             false },
    { ".script",    "Scripts.txt",       false },
    { ".Scripts",   "Scripts",           true  },
    { ".btnbottom", "BtnBottom.txt",     false },
    { ".btnleft",   "BtnLeft.txt",       false },
    { ".btnright",  "BtnRight.txt",      false },
    { ".btntop",    "BtnTop.txt",        false },
    { ".3dobj",     "3dObj.txt",         false },
};

juce::File ResolvePath(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path)
                                            : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

void CopyToField(wchar_t* field, size_t capacity, const juce::String& text)
{
    // capacity counts the characters the field can hold before its terminator
    size_t n = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && n < capacity; ++n)
        field[n] = (wchar_t) p.getAndAdvance();
    field[n] = 0;
}

/// Opens the settings store; a file that exists but does not read (too large
/// to be a settings file, not one, or cut short) is moved aside first so that
/// neither this start nor the exit save destroys it.
MySettings* OpenSettingsStore(const juce::File& settingsFile)
{
    auto* store = new MySettings(settingsFile, "Settings");
    if (store->loadedOk || ! settingsFile.existsAsFile())
        return store;
    const juce::String why = store->readError;
    delete store;  // nothing changed yet, so the destructor writes nothing

    auto backup = settingsFile.getSiblingFile(settingsFile.getFileName() + ".unreadable").getNonexistentSibling(false);
    if (settingsFile.moveFileTo(backup))
    {
        lastBackup = backup;
        Say("Settings file " + settingsFile.getFullPathName() + " could not be read (" + why + "); it was kept as "
            + backup.getFullPathName() + " and the program starts with default settings.");
        return new MySettings(settingsFile, "Settings");
    }
    Say("Settings file " + settingsFile.getFullPathName() + " could not be read (" + why
        + ") and could not be kept aside; the program starts with default settings and will not write that file.");
    auto* defaults = new MySettings(juce::File(), "Settings");
    defaults->doNotSave = true;
    return defaults;
}

/// A settings file named on the command line but lying elsewhere (a download,
/// a backup) is what the user wants to run with: it becomes the settings of a
/// profile that has none yet. An existing settings file is never replaced.
void TakeOverSettingsFile(const juce::File& source, const juce::File& settingsFile)
{
    if (settingsFile.exists())
    {
        Say("Settings file " + source.getFullPathName() + " was not taken over: the profile already has "
            + settingsFile.getFullPathName() + ".");
        return;
    }
    // Only a regular file is read: a FIFO would hold the start until someone
    // wrote to it. The copy is made beside its place and renamed into it, so
    // no half-written file is ever read.
    // A file too large to be settings is refused by its size, unread.
    std::string bytes, why;
    int64_t size = 0;
    if (! FileUtil::ReadWholeRegularFile(source.getFullPathName().toStdString(), bytes, why,
                                         (size_t) MySettings::maxFileSize, &size))
    {
        Say("Settings file " + source.getFullPathName() + " was not taken over: "
            + (size > MySettings::maxFileSize ? MySettings::TooLargeText(size) : juce::String::fromUTF8(why.c_str()))
            + ".");
        return;
    }
    if (FileUtil::ReplaceFileContent(settingsFile.getFullPathName().toStdString(), bytes.data(), bytes.size()))
        Say("Settings file " + source.getFullPathName() + " was copied to " + settingsFile.getFullPathName() + ".");
    else
        Say("Settings file " + source.getFullPathName() + " could not be copied to "
            + settingsFile.getFullPathName() + ".");
}

void AddSampleFiles(const juce::File& exeFolder)
{
    for (auto name : { "Samples/Square.nc", "Samples/Mickey.nc", "Samples/Bear.nc", "Samples/Sakura.dxf" })
    {
        auto f = exeFolder.getChildFile(name);
        if (f.existsAsFile()) RecentFilesList.add(f.getFullPathName());
    }
    auto sub = exeFolder.getChildFile("Samples/Sub");
    if (sub.isDirectory())
        CopyToField(SettingsDataInstance.gcodeSubprocedureFolders,
                    sizeof(SettingsDataInstance.gcodeSubprocedureFolders) / sizeof(wchar_t) - 1,
                    sub.getFullPathName());
}
}

juce::String SelectProfileArgument(const juce::StringArray& args, juce::File* settingsFile)
{
    juce::String arg;
    juce::File chosen;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a.endsWithIgnoreCase(".settings"))
        {
            auto f = ResolvePath(a);
            chosen = f.existsAsFile() ? f : juce::File();
            arg = f.existsAsFile() ? f.getParentDirectory().getFileName() : a.dropLastCharacters(9);
        }
        if (IsSwitch(a))
        {
            if (i + 1 >= args.size()) break;
            arg = args[++i];
            chosen = juce::File();
        }
    }
    if (settingsFile != nullptr) *settingsFile = chosen;
    return arg;
}

Paths DerivePaths(const juce::String& arg, const juce::File& exe)
{
    Paths p;
    auto exeFolder = exe.getParentDirectory().getFullPathName();
    if (arg.containsAnyOf("/\\"))
    {
        // A path names the profile folder itself.
        auto folder = ResolvePath(arg.replaceCharacter('\\', '/'));
        p.profileName = folder.getFileName();
        p.profilesFolder = folder.getParentDirectory().getFullPathName();
        if (! p.profilesFolder.endsWith("/")) p.profilesFolder << "/";
        p.oldBase = arg;
        return p;
    }
    p.profilesFolder = exeFolder + "/Profiles/";
    if (arg.isEmpty())
    {
        p.profileName = "Default";
        p.oldBase = exeFolder + "/" + exe.getFileNameWithoutExtension();
    }
    else
    {
        p.profileName = arg;
        p.oldBase = exeFolder + "/" + arg;
    }
    return p;
}

int MigrateOldFiles(const juce::String& oldBase, const juce::File& folder, bool firstTime)
{
    int failed = 0;
    for (const auto& row : migrationRows)
    {
        juce::File old(oldBase + row.oldSuffix);
        bool exists = row.isFolder ? old.isDirectory() : old.existsAsFile();
        if (! exists) continue;
        // A profile folder that is there already holds what its user made of
        // it: nothing is moved into it, nothing deleted beside it; the log
        // says what was left and why.
        if (! firstTime)
        {
            if (row.newName != nullptr)
                Note("Profile migration: " + old.getFullPathName() + " was not moved to "
                     + folder.getChildFile(row.newName).getFullPathName() + ": the profile folder "
                     + folder.getFullPathName() + " existed already, and an existing profile folder is left as it is.");
            continue;
        }
        bool ok = row.newName == nullptr ? old.deleteFile() : old.moveFileTo(folder.getChildFile(row.newName));
        if (! ok)
        {
            ++failed;
            Say("Profile migration: could not " + juce::String(row.newName ? "move " : "delete ")
                + old.getFullPathName() + (row.newName ? " to " + folder.getChildFile(row.newName).getFullPathName()
                                                       : juce::String())
                + (row.newName ? "; the old file is kept there, and only a move by hand brings it into the profile."
                               : "."));
        }
    }
    return failed;
}

void Prepare(const juce::File& exe, const juce::StringArray& args)
{
    AppStartTime = juce::Time::currentTimeMillis();
    LogTickRate = 1000000;
    lastBackup = juce::File();
    problems.clear();
    notes.clear();

    juce::File namedSettings;
    auto paths = DerivePaths(SelectProfileArgument(args, &namedSettings), exe);
    auto folder = paths.ProfileFolder();
    if (! folder.isDirectory())
    {
        if (folder.createDirectory())
            MigrateOldFiles(paths.oldBase, folder, true);
        else
            Say("Profile folder " + folder.getFullPathName() + " could not be created; settings and tables "
                "changed in this session cannot be kept.");
    }
    else
        MigrateOldFiles(paths.oldBase, folder, false);
    for (const auto& name : FileUtil::RemoveStaleTemporaries(folder.getFullPathName().toStdString()))
        Note("Removed " + folder.getChildFile(juce::String::fromUTF8(name.c_str())).getFullPathName()
             + ", left by a save that was interrupted.");

    auto& s = SettingsDataInstance;
    CopyToField(s.profileName, sizeof(s.profileName) / sizeof(wchar_t) - 1, paths.profileName);
    CopyToField(s.profilesFolder, sizeof(s.profilesFolder) / sizeof(wchar_t) - 1, paths.profilesFolder);

    delete TranslationTableInstance;
    TranslationTableInstance = new TranslationTable(exe.getParentDirectory().getChildFile("Lang"));
    TranslationTableInstance->ScanLanguages();
    for (const juce::String& file : TranslationTableInstance->TakeSkipped())
        Note("Language file skipped: " + file);

    auto settingsFile = folder.getChildFile("Settings.settings");
    if (namedSettings != juce::File() && namedSettings != settingsFile && folder.isDirectory())
        TakeOverSettingsFile(namedSettings, settingsFile);
    delete MySettingsInstance;
    MySettingsInstance = OpenSettingsStore(settingsFile);
    MySettingsInstance->saveDelay = 0;
    if (! MySettingsInstance->doNotSave)  // set only when an unreadable file could not be kept aside
        MySettingsInstance->Save();

    SettingsData::Load();
    // Every value not taken as written goes to the log; the start-up alert
    // says them all when they are few, else their count and the first.
    const juce::StringArray notTaken = SettingsLoadProblems::Take();
    if (notTaken.size() <= SettingsLoadProblems::listedInAlert)
        for (const juce::String& problem : notTaken) Say(problem);
    else
    {
        for (const juce::String& problem : notTaken) Note(problem);
        Say(SettingsLoadProblems::ForAlert(notTaken));
    }
    s.loadedFromOtherFile = 0;
    // Only a language of the list is loaded: the stored name is the file's
    // (older settings stored the display name, which finds it too).
    const juce::String lang(s.lang);
    const int language = Translation::FindStoredLanguage(*TranslationTableInstance, lang);
    if (language >= 0)
    {
        const juce::String file = TranslationTableInstance->GetLanguageName(language)->fileName;
        juce::String why;
        if (! TranslationTableInstance->LoadLanguage(file, &why) && why.isNotEmpty())
            Say("Language file " + TranslationTableInstance->GetFolder().getChildFile(file).getFullPathName()
                + " was not loaded: " + why + "; the program starts in English.");
    }
    else if (lang.isNotEmpty())
        Say("The language \"" + lang + "\" of the settings is no language file of "
            + TranslationTableInstance->GetFolder().getFullPathName() + "; the program starts in English.");

    if (! settingsFile.existsAsFile())
        AddSampleFiles(exe.getParentDirectory());
}

juce::File LastSettingsBackup() { return lastBackup; }

juce::StringArray TakeProblems()
{
    juce::StringArray taken;
    taken.swapWith(problems);
    return taken;
}

juce::StringArray TakeNotes()
{
    juce::StringArray taken;
    taken.swapWith(notes);
    return taken;
}
}

void SettingsData::InitProfile()
{
    // The host executable, not this library: profiles, languages and samples sit beside it.
    auto exe = juce::File::getSpecialLocation(juce::File::hostApplicationPath);
    Profile::Prepare(exe, juce::JUCEApplicationBase::getCommandLineParameterArray());
}
