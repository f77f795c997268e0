// The "File" menu's operations through the command object on the real
// engine and interpreter: opening by type, the recent files, exports and
// settings files.
#include "ProfileCommandTest.h"
#include "BytesRead.h"
#include "LogCapture.h"
#include "command/file/BackupHandlers.h"
#include "command/file/ExportHandlers.h"
#include "command/file/FileHandlers.h"
#include "command/file/FileTypes.h"
#include "command/file/ProgramFiles.h"
#include "command/file/RecentFiles.h"
#include "command/file/SettingsHandlers.h"
#include "core/CommandIds.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerSettings.h"
#include "controller/ControllerState.h"
#include "controller/SpindleSignal.h"
#include "core/MySettings.h"
#include "core/TranslationTable.h"
#include "import/CSV2GCodeThread.h"
#include "import/GCodeImportWriter.h"
#include "import/ImportInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/state/InterpSetup.h"
#include "motion/engine/EngExports.h"
#include "motion/engine/MachineInterpreter.h"
#include "motion/engine/MotionEngine.h"
#include "motion/planner/PlannerSettings.h"
#include "preview/GCode_Loader.h"
#include <map>
#include "preview/PreviewInstances.h"
#include "record/MotionCmd.h"

namespace
{
// The window above the command layer, as the application's would act:
// what it was asked to show and apply.
struct RecordingWindow final : MainWindowControl
{
    std::vector<std::pair<int, juce::String>> importOptions;
    std::vector<bool> applied;
    void SetMainWindowVisible(bool) override {}
    void ExecuteMdi(const juce::String&) override {}
    bool ShowImportOptions(int type, const juce::String& file) override
    {
        importOptions.emplace_back(type, file);
        return true;
    }
    void ApplyLoadedSettings(bool rebuildScene) override { applied.push_back(rebuildScene); }
    std::map<int, juce::String> tooltips;
    void SetToolbarTooltip(int id, const juce::String& text) override { tooltips[id] = text; }
};

class FileCommands : public ProfileCommandTest
{
protected:
    std::unique_ptr<GCode_Loader> preview;
    RecordingWindow window;
    juce::StringArray savedRecent = RecentFilesList;
    juce::File profile, files;

    void SetUp() override
    {
        ProfileCommandTest::SetUp();
        // Under a display a refused change shows a message box: without a
        // factory the framework installs no X error handler, and the first
        // harmless X error would end the test program.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        preview = std::make_unique<GCode_Loader>();
        GCode_LoaderInstance = preview.get();
        MainWindowControlInstance = &window;
        profile = m.dir.getChildFile("Profile");
        files = m.dir.getChildFile("files");
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(files.createDirectory());
        RecentFilesList.clear();
    }
    void TearDown() override
    {
        MainWindowControlInstance = nullptr;
        preview->Cancel();
        GCode_LoaderInstance = nullptr;
        preview.reset();
        RecentFilesList = savedRecent;
        ProfileCommandTest::TearDown();
    }

    juce::File Write(const juce::String& name, const juce::String& text)
    {
        const juce::File f = files.getChildFile(name);
        EXPECT_TRUE(f.replaceWithText(text));
        return f;
    }
    juce::String Path(const juce::String& name) const { return files.getChildFile(name).getFullPathName(); }
    juce::StringArray Paths(std::initializer_list<const char*> names) const
    {
        juce::StringArray out;
        for (const char* n : names) out.add(Path(n));
        return out;
    }
    static juce::String StoreText()
    {
        const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
        return store->GetText(store->GetBlockCount());
    }
};
}

TEST(FileType, FromTheExtensionWhateverItsCase)
{
    const std::pair<const char*, int> cases[] = {
        { "a.dxf", 2 }, { "a.DXF", 2 }, { "a.Plt", 3 }, { "a.hpgl2", 3 }, { "b.GTL", 4 }, { "b.gm1", 4 },
        { "c.drl", 5 }, { "c.NCD", 5 }, { "d.csv", 6 }, { "p.settings", 1001 }, { "p.nc", 0 }, { "p.txt", 0 },
        { "program", 0 }, { "x.unknown", 0 }, { "dir.dxf/prog", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTypes::GetFileType(juce::File("/tmp").getChildFile(c.first)), c.second) << c.first;
}

TEST(FileType, AnExportNameWithoutExtensionGetsTheKindsOne)
{
    const juce::File folder("/tmp/out");
    const std::tuple<const char*, int, const char*> cases[] = {
        { "part", 1, "part.nc" }, { "part", 2, "part.dxf" }, { "part", 6, "part.csv" }, { "part", 1001, "part.settings" },
        { "part.tap", 1, "part.tap" }, { "part.txt", 2, "part.txt" },
    };
    for (const auto& [name, kind, expected] : cases)
        EXPECT_EQ(FileTypes::WithDefaultExtension(folder.getChildFile(name), kind).getFileName(), expected) << name;
}

TEST_F(FileCommands, AnEmergencyStopDuringThePreviewKeepsTheWholeProgram)
{
    // Big enough that the e-stop arrives while the preview build still
    // indexes the store.
    const int lines = 2000000;
    juce::MemoryOutputStream text;
    for (int i = 0; i < lines; ++i) text << "G1 X" << (i % 100) << "\n";
    const juce::File f = files.getChildFile("big.nc");
    ASSERT_TRUE(f.replaceWithData(text.getData(), text.getDataSize()));
    ASSERT_TRUE(ProgramFiles::LoadProgramFile(f));
    command->EmergencyStop();
    ASSERT_TRUE(EngineTestMachine::WaitFor([this] { return !preview->IsRunning(); }));
    EXPECT_FALSE(preview->IsLoaded());
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), lines);
    if (ControllerStateInstance != nullptr) ControllerStateInstance->EmergencyStop(false);
}

TEST_F(FileCommands, RecentFilesMoveToTheFrontAndAreTrimmed)
{
    SettingsDataInstance.fileRecentSize = 5;
    for (const char* name : { "a.nc", "b.nc", "c.nc" }) command->Recent().AddRecentFile(Path(name));
    command->Recent().AddRecentFile(Path("a.nc"));  // third in the list
    EXPECT_EQ(RecentFilesList, Paths({ "a.nc", "c.nc", "b.nc" }));
    EXPECT_EQ(juce::String(SettingsDataInstance.fileLastOpen), Path("a.nc"));
    for (const char* name : { "d.nc", "e.nc", "f.nc" }) command->Recent().AddRecentFile(Path(name));
    EXPECT_EQ(RecentFilesList,
              Paths({ "f.nc", "e.nc", "d.nc", "a.nc", "c.nc" }))
        << "the oldest, b.nc, is dropped";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(command->GetItem(6 + i)->displayText, RecentFilesList[i]);
}

TEST_F(FileCommands, AVanishedRecentFileIsDroppedAndAnExistingOneOpens)
{
    const juce::File kept = Write("kept.nc", "G0 X1\nG0 X2\n");
    RecentFilesList = Paths({ "gone1.nc", "kept.nc", "gone2.nc" });
    {
        // Not without a word: which file, why, and that it left the list.
        LogCapture log;
        command->Recent().OpenRecentFile(2);
        const std::string said = "Not opened: " + Path("gone2.nc").toStdString() + ": there is no such file.";
        EXPECT_EQ(log.Lines(), std::vector<std::string>({ said, said }));
    }
    EXPECT_EQ(RecentFilesList, Paths({ "gone1.nc", "kept.nc" }));
    EXPECT_EQ(command->GetItem(7)->displayText, kept.getFullPathName()) << "the entries that follow are renamed";
    command->Recent().OpenRecentFile(7);  // past the end: nothing
    EXPECT_EQ(RecentFilesList.size(), 2);
    command->ExecuteCommand(7);  // entry 1
    EXPECT_TRUE(StoreText().contains("G0 X2"));
}

TEST_F(FileCommands, OpenLastFileWithASettingsFileFirstOnlyRefreshes)
{
    const juce::File settings = Write("other.settings", "<Settings><description>Other</description></Settings>");
    Write("prog.nc", "G0 X5\n");
    RecentFilesList = Paths({ "other.settings", "prog.nc" });
    m.Load("G0 X9");
    const juce::String description(SettingsDataInstance.description);
    command->ExecuteCommand(4);
    EXPECT_TRUE(StoreText().contains("G0 X9")) << "the program stays";
    EXPECT_EQ(juce::String(SettingsDataInstance.description), description);
    EXPECT_TRUE(window.applied.empty());

    RecentFilesList = Paths({ "prog.nc" });
    command->ExecuteCommand(4);
    EXPECT_TRUE(StoreText().contains("G0 X5"));

    // A last file that is gone says so; the list keeps it.
    RecentFilesList = Paths({ "gone.nc", "prog.nc" });
    LogCapture log;
    command->ExecuteCommand(4);
    const std::string said = "Not opened: " + Path("gone.nc").toStdString() + ": there is no such file.";
    EXPECT_EQ(log.Lines(), std::vector<std::string>({ said, said }));
    EXPECT_EQ(RecentFilesList, Paths({ "gone.nc", "prog.nc" }));
    EXPECT_TRUE(StoreText().contains("G0 X5"));
}

TEST_F(FileCommands, EachTypeOpensItsOwnWay)
{
    command->Files().OpenFile(Write("DRAWING.DXF", "0\nEOF\n"));
    command->Files().OpenFile(Write("board.GBR", "M02*\n"));
    command->Files().OpenFile(Write("holes.drl", "M30\n"));
    command->Files().OpenFile(Write("plot.hpgl", "IN;\n"));
    ASSERT_EQ(window.importOptions.size(), 4u);
    EXPECT_EQ(window.importOptions[0], std::make_pair(2, Path("DRAWING.DXF")));
    EXPECT_EQ(window.importOptions[1].first, 4);
    EXPECT_EQ(window.importOptions[2].first, 5);
    EXPECT_EQ(window.importOptions[3].first, 3);

    command->Files().OpenFile(Write("part", "G1 X3 F100\n"));
    EXPECT_TRUE(StoreText().contains("G1 X3 F100")) << "a name without extension is G-code";
    const juce::File csv = Write("points.csv", "1;2;3\n4;5;6\n");
    juce::String why;
    EXPECT_TRUE(command->Files().ImportFile(FileTypes::FileCSV, csv, why)) << why;
    EXPECT_TRUE(EngineTestMachine::WaitFor([] { return !CSV2GCodeThreadInstance->isThreadRunning(); }));
    Interpreter::ProgramStoreInstance->BuildIndex();  // as the main form does when the import ends
    EXPECT_TRUE(StoreText().contains("G01 X4.0 Y5.0 Z6.0")) << StoreText();
    EXPECT_EQ(window.importOptions.size(), 4u);
}

TEST_F(FileCommands, AGCodeExportIsWrittenOrReportedAndNeverLosesTheOldFile)
{
    m.Load("G0 X1\nG1 Y2 F300");
    juce::String error;
    ASSERT_TRUE(ExportHandlers::ExportTo(1, files.getChildFile("out"), error)) << error;
    EXPECT_TRUE(files.getChildFile("out.nc").loadFileAsString().contains("G1 Y2 F300"));

    // A target whose folder is missing: reported, nothing written.
    EXPECT_FALSE(ExportHandlers::ExportTo(1, files.getChildFile("missing/old.nc"), error));
    EXPECT_TRUE(error.contains("missing/old.nc")) << error;
    EXPECT_FALSE(files.getChildFile("missing").exists());

    // An existing file in a folder where nothing new can be made: the export
    // fails and the old file is still there, whole.
    const juce::File locked = files.getChildFile("locked");
    ASSERT_TRUE(locked.createDirectory());
    const juce::File old = locked.getChildFile("old.nc");
    ASSERT_TRUE(old.replaceWithText("the old program"));
    const juce::String folder = locked.getFullPathName().quoted();
    const bool lockedUp = locked.setReadOnly(true, false)
                          && (!locked.getChildFile("probe").create().wasOk()
                              || (locked.getChildFile("probe").deleteFile()
                                  && std::system(("chattr +i " + folder + " 2>/dev/null").toRawUTF8()) == 0));
    if (lockedUp)
    {
        error.clear();
        EXPECT_FALSE(ExportHandlers::ExportTo(1, old, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(old.loadFileAsString(), "the old program");
    }
    std::system(("chattr -i " + folder + " 2>/dev/null").toRawUTF8());
    locked.setReadOnly(false, false);
    if (!lockedUp) GTEST_SKIP() << "this file system lets every write through";
}

// The engine's loop reads the settings on its own thread: a change reaches
// the record there, between two of its turns, and the caller waits for it.
TEST_F(FileCommands, SettingsChangesRunOnTheEngineThreadAndAreDoneOnReturn)
{
    juce::Thread::ThreadID ranOn = nullptr;
    const double before = SettingsDataInstance.jogStep;
    EXPECT_TRUE(SettingsHandlers::ChangeSettings([&] {
        ranOn = juce::Thread::getCurrentThreadId();
        SettingsDataInstance.jogStep = before + 1;
    }));
    EXPECT_EQ(ranOn, MotionEngineInstance->getThreadId());
    EXPECT_EQ(SettingsDataInstance.jogStep, before + 1);
}

// The settings dialog's OK: the edited settings are in force and saved, the
// loaded program stays and the machine and the window follow them, while
// the interpreter keeps the machine's state (its tool, coordinate system and
// stored positions, not what the profile's files hold). A change the engine
// does not take is neither made nor saved.
TEST_F(FileCommands, AcceptedSettingsAreAppliedOnlyWhenTheEngineTakesThem)
{
    MySettings store(profile.getChildFile("Settings.settings"), "Settings");
    store.saveDelay = 0;
    MySettingsInstance = &store;
    ASSERT_TRUE(profile.getChildFile("Parameters.txt").replaceWithText("_home1_x 4.5\n"));
    MachineInterpreter::Prepare(profile);
    ModalState& modal = Interpreter::InterpreterInstance->state.modal;
    modal.home1.axis[0] = 9.0;
    modal.currentTool = 2;
    modal.coordSystem = 2;

    SettingsData edited = SettingsDataInstance;
    edited.displayRefresh = 444;
    edited.color3DAxes = SettingsDataInstance.color3DAxes ^ 0x00ffffffu;
    m.Load("G0 X1");
    ASSERT_TRUE(command->Settings().AcceptSettings(edited));
    EXPECT_EQ(SettingsDataInstance.displayRefresh, 444);
    EXPECT_EQ(store.getIntValue("displayRefresh"), 444) << "saved";
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), 1) << "the program stays loaded";
    auto& globals = Interpreter::InterpreterInstance->state.globals;
    EXPECT_DOUBLE_EQ(globals.GetValue("_home1_x"), 9.0) << "the machine's state was read again from the profile";
    EXPECT_EQ(globals.GetValue("_current_tool"), 2.0);
    EXPECT_EQ(globals.GetValue("_coord_system_num"), 2.0);
    EXPECT_EQ(juce::String(Interpreter::InterpreterInstance->GetParameterFile()),
              profile.getChildFile("Parameters.txt").getFullPathName());
    EXPECT_EQ(window.applied, std::vector<bool>({ true })) << "a new axes colour rebuilds the scene";
    EXPECT_TRUE(ControllerStateInstance->IsConnected()) << "the saved controller is open";

    edited.displayRefresh = 555;
    {
        EngineHold hold;
        ASSERT_TRUE(hold.ok);
        EXPECT_FALSE(command->Settings().AcceptSettings(edited));
    }
    ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread([] {}, 10000));
    EXPECT_EQ(SettingsDataInstance.displayRefresh, 444) << "a change the engine did not take came later";
    EXPECT_EQ(store.getIntValue("displayRefresh"), 444) << "a change not made was saved";
    EXPECT_EQ(window.applied.size(), 1u);
    MySettingsInstance = nullptr;
}

TEST_F(FileCommands, ExportedSettingsLoadBackAsOpenedWithTheirEnvironment)
{
    MySettings store(juce::File(), "Settings");
    store.saveDelay = -1;
    MySettingsInstance = &store;
    ASSERT_TRUE(profile.getChildFile("Parameters.txt").replaceWithText("_home1_x 7.5\n"));

    const SettingsData before = SettingsDataInstance;
    SettingsDataInstance.displayRefresh = 333;
    SettingsDataInstance.color3DBack = before.color3DBack ^ 0x00ffffffu;
    std::wcsncpy(SettingsDataInstance.description, L"Lathe", 260);
    juce::String error;
    const juce::File exported = files.getChildFile("lathe.settings");
    ASSERT_TRUE(command->Settings().ExportSettingsTo(exported, error)) << error;
    // Only what was changed goes back: the engine reads the rest meanwhile.
    SettingsDataInstance.displayRefresh = before.displayRefresh;
    SettingsDataInstance.color3DBack = before.color3DBack;
    std::wcsncpy(SettingsDataInstance.description, before.description, 260);
    SettingsData::Save();

    m.Load("G0 X1");
    std::wcsncpy(SettingsDataInstance.password, L"secret", 32);
    // Given in this run already, as the settings dialog asked for it.
    SettingsDataInstance.passwordAccepted = 1;
    ASSERT_TRUE(command->Settings().LoadProfileSettings(exported, true, error)) << error;
    EXPECT_EQ(SettingsDataInstance.displayRefresh, 333);
    EXPECT_EQ(juce::String(SettingsDataInstance.description), "Lathe");
    EXPECT_EQ(SettingsDataInstance.loadedFromOtherFile, 1);
    EXPECT_EQ(SettingsDataInstance.password[0], 0);
    EXPECT_TRUE(StoreText().contains("G0 X1")) << "the program stays";
    EXPECT_EQ(juce::String(Interpreter::InterpreterInstance->GetParameterFile()),
              profile.getChildFile("Parameters.txt").getFullPathName());
    EXPECT_DOUBLE_EQ(Interpreter::InterpreterInstance->GetState().globals.GetValue("_home1_x"), 7.5)
        << "the interpreter environment is reloaded from the profile";
    EXPECT_EQ(window.applied, std::vector<bool>({ true })) << "a new background colour rebuilds the scene";

    // Not a settings file: everything stays as it was, and it says why. The
    // preview the settings started reads the store: a new program waits for it.
    ASSERT_TRUE(GCode_LoaderInstance == nullptr || GCode_LoaderInstance->CancelForNewProgram());
    m.Load("G0 X2");
    const juce::File broken = Write("broken.settings", "this is not a settings file");
    error.clear();
    EXPECT_FALSE(command->Settings().LoadProfileSettings(broken, false, error));
    EXPECT_TRUE(error.contains("broken.settings")) << error;
    EXPECT_EQ(SettingsDataInstance.displayRefresh, 333);
    EXPECT_EQ(SettingsDataInstance.loadedFromOtherFile, 1);
    EXPECT_TRUE(StoreText().contains("G0 X2")) << "the program stays";
    EXPECT_EQ(window.applied.size(), 1u);
    MySettingsInstance = nullptr;
}

// A settings file opened by type that is none this program reads, far too
// large or UTF-16 without its mark, is refused with what it is, in the log
// and on the status line, before anything is replaced: the settings and the
// program stay. The large one is refused by its size, unread (read, a valid
// file padded to 600 MB held the window 24 s and took gigabytes, then
// loaded). The next file opens as ever.
TEST_F(FileCommands, ASettingsFileThisProgramDoesNotReadIsRefusedWithWhatItIsAndTheNextLoads)
{
    MySettings store(juce::File(), "Settings");
    store.saveDelay = -1;
    MySettingsInstance = &store;
    const juce::int64 huge = juce::int64(600) * 1024 * 1024;
    const std::string valid = "<?xml version=\"1.0\"?><Settings><description>Other</description></Settings>";
    std::string utf16;
    for (char c : valid) utf16 += std::string { c, '\0' };
    const juce::File padded = files.getChildFile("padded.settings");
    ASSERT_TRUE(BytesRead::SparseFile(padded.getFullPathName().toStdString(), valid, huge));
    const juce::File wide = files.getChildFile("wide.settings");
    ASSERT_TRUE(wide.replaceWithData(utf16.data(), utf16.size()));
    const juce::String description(SettingsDataInstance.description);
    const std::pair<juce::File, juce::String> cases[] = {
        { padded, MySettings::TooLargeText(huge) },
        { wide, "it is UTF-16 (little-endian), not a settings file this program reads (UTF-8 text)" },
    };
    for (const auto& [file, why] : cases)
    {
        SCOPED_TRACE(file.getFileName());
        ASSERT_TRUE(GCode_LoaderInstance->CancelForNewProgram());
        m.Load("G0 X9");
        LogCapture log({}, "status: ");
        const juce::int64 before = BytesRead::SoFar();
        const FileHandlers::Opening opening = command->Files().OpenFileNow(file);
        if (before >= 0)
        {
            EXPECT_LT(BytesRead::SoFar() - before, 1024 * 1024) << "the file was read";
        }
        EXPECT_FALSE(opening.done);
        EXPECT_TRUE(opening.settings);
        EXPECT_EQ(opening.why, why);
        const juce::String said = "Settings not loaded from " + file.getFullPathName() + ": " + why
                                  + "; the settings in force are kept.";
        EXPECT_EQ(opening.error, said);
        EXPECT_EQ(log.Lines(), std::vector<std::string>({ said.toStdString(), "status: " + said.toStdString() }));
        EXPECT_EQ(juce::String(SettingsDataInstance.description), description);
        EXPECT_TRUE(StoreText().contains("G0 X9")) << "the program stays";
        EXPECT_TRUE(window.applied.empty());
    }
    const juce::File good = Write("good.settings", valid);
    EXPECT_TRUE(command->Files().OpenFileNow(good).done);
    EXPECT_EQ(juce::String(SettingsDataInstance.description), "Other");
    EXPECT_TRUE(StoreText().contains("G0 X9")) << "the program stays";
    std::wcsncpy(SettingsDataInstance.description, description.toWideCharPointer(), 260);
    MySettingsInstance = nullptr;
}

namespace
{
struct FixedReports final : SystemReportSource
{
    juce::String ComputerReport() override { return "computer report"; }
    juce::String DeviceReport() override { return "Device not connected!"; }
    juce::String USBReport() override { return "usb report"; }
};

juce::String Entry(juce::ZipFile& zip, const char* name)
{
    const juce::ZipFile::ZipEntry* entry = zip.getEntry(name);
    if (entry == nullptr) return "<missing " + juce::String(name) + ">";
    std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(*entry));
    return in != nullptr ? in->readEntireStreamAsString() : juce::String("<unreadable>");
}
}

TEST_F(FileCommands, ABackupWithoutAProgramHoldsTheDataEntriesInTheirFormats)
{
    FixedReports reports;
    SystemReportSourceInstance = &reports;
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    store->Clear();
    InterpState& state = Interpreter::InterpreterInstance->GetState();
    std::fill(std::begin(state.params), std::end(state.params), 0.0);
    state.params[5] = 1.5;
    state.params[5000] = -2.0;
    state.globals.Clear();
    state.globals.Set("_backup_probe", 0, 0, 2.25);
    ProgramTransform& transform = *ProgramTransformInstance;
    transform.Reset();
    transform.BeginWarp();
    AxisVec point;
    for (int a = 0; a < 9; ++a) point.axis[a] = a + 0.5;
    transform.AddWarpPoint(point);

    juce::String error;
    const bool written = command->Backup().BackupProfileTo(files.getChildFile("b.zip"), error);
    SystemReportSourceInstance = nullptr;
    ASSERT_TRUE(written) << error;
    juce::ZipFile zip(files.getChildFile("b.zip"));
    EXPECT_EQ(Entry(zip, "Data/gcode.txt"), "");
    EXPECT_EQ(Entry(zip, "Data/paramsn.txt"), "5\t1.50000000\n5000\t-2.00000000\n") << "zeros are not listed";
    EXPECT_EQ(Entry(zip, "Data/params.txt"), "_backup_probe\t2.25000000\n");
    juce::String identity;
    for (int i = 0; i < 16; ++i) identity << (i % 5 == 0 ? "1.00000000\n" : "0.00000000\n");
    EXPECT_EQ(Entry(zip, "Data/trans.txt"), ";MatrixXYZFor\n" + identity + ";MatrixXYZInv\n" + identity);
    EXPECT_EQ(Entry(zip, "Data/warp.txt"), ";Warp\nX0.50000000 Y1.50000000 Z2.50000000 A3.50000000 B4.50000000 "
                                           "C5.50000000 U6.50000000 V7.50000000 W8.50000000\n");
    EXPECT_EQ(Entry(zip, "Data/log_computer.txt"), "computer report");
    EXPECT_EQ(Entry(zip, "Data/log_device.txt"), "Device not connected!");
    EXPECT_EQ(Entry(zip, "Data/log_usb.txt"), "usb report");
    transform.Reset();
}

TEST_F(FileCommands, ABackupHoldsTheLoadedProgramsOwnFile)
{
    const juce::File program = Write("part.nc", "G0 X7\n");
    ASSERT_TRUE(ProgramFiles::LoadProgramFile(program));
    // The last opened file is another one: the backup must not take it.
    command->Recent().AddRecentFile(Write("other.nc", "G0 X8\n").getFullPathName());
    juce::String error;
    ASSERT_TRUE(command->Backup().BackupProfileTo(files.getChildFile("b.zip"), error)) << error;
    juce::ZipFile zip(files.getChildFile("b.zip"));
    EXPECT_EQ(Entry(zip, "Data/Src/part.nc"), program.loadFileAsString());
    EXPECT_EQ(zip.getEntry("Data/Src/other.nc"), nullptr);
    EXPECT_TRUE(Entry(zip, "Data/gcode.txt").contains("G0 X7"));
    EXPECT_EQ(Entry(zip, "Data/log_device.txt"), "No report: the program runs without its log window.\n");
}

TEST_F(FileCommands, ALanguageIsChosenByItsIndexAndRenamesTheCommands)
{
    const juce::File lang = m.dir.getChildFile("Lang");
    ASSERT_TRUE(lang.createDirectory());
    ASSERT_TRUE(lang.getChildFile("de.txt").replaceWithText("(name,Deutsch)\nFile/Close=Schliessen\n"));
    TranslationTable* saved = TranslationTableInstance;
    TranslationTable table(lang);
    table.ScanLanguages();
    TranslationTableInstance = &table;
    const juce::String english = command->GetItem(2)->displayText;

    command->ExecuteCommand(120 + 5);  // no such language
    EXPECT_EQ(command->GetItem(2)->displayText, english);
    command->ExecuteCommand(121);
    EXPECT_EQ(command->GetItem(2)->displayText, "Schliessen");
    // The language is kept by its file, which the next start finds again.
    EXPECT_EQ(juce::String(SettingsDataInstance.lang), "de.txt");
    // The toolbar buttons take the renamed command's full name as their hint.
    EXPECT_EQ(window.tooltips[2], command->GetItemFullText(2, "/"));
    EXPECT_TRUE(window.tooltips[2].contains("Schliessen"));
    command->ExecuteCommand(120);
    EXPECT_EQ(command->GetItem(2)->displayText, english);
    EXPECT_EQ(juce::String(SettingsDataInstance.lang), "");
    TranslationTableInstance = saved;
}

// A setting the operator changes is what the interpreter, the importers and
// the motion record work with next, whether it was changed in the settings
// dialog or by its own switch: a system parameter, the unit of imported
// G-code, and whether an optional pause stops the machine.
TEST_F(FileCommands, ChangedSettingsReachTheHeadlessLibraries)
{
    MySettings store(profile.getChildFile("Settings.settings"), "Settings");
    store.saveDelay = 0;
    MySettingsInstance = &store;
    MotionCmd::Data optionalPause;
    optionalPause.type = MotionCmd::Pause;
    optionalPause.pause.optional = 1;
    auto parameter = [] { return Interpreter::InterpreterInstance->GetState().globals.GetValue("_speed_traverse"); };
    for (const int value : { 1, 0, 1 })
    {
        SettingsData edited = SettingsDataInstance;
        edited.speedTraverse = 1000 + value;
        edited.units = value;
        edited.pauseOptionalEnabled = value;
        ASSERT_TRUE(command->Settings().AcceptSettings(edited));
        EXPECT_DOUBLE_EQ(parameter(), 1000 + value);
        EXPECT_EQ(GCodeImportWriter().UnitsInch, value != 0);
        EXPECT_EQ(optionalPause.IsSpeedZero(), value != 0);
    }
    EXPECT_TRUE(optionalPause.IsSpeedZero());
    command->ExecuteCommand(CommandId::OptionalPause, nullptr, 0);
    EXPECT_FALSE(optionalPause.IsSpeedZero()) << "the switch turned optional pauses off";
    command->ExecuteCommand(CommandId::OptionalPause, nullptr, 0);
    EXPECT_TRUE(optionalPause.IsSpeedZero()) << "and on again";
    MySettingsInstance = nullptr;
}

// The engine, its planners and the controller link read values handed in
// after each change, and what they report back lands in the record the
// settings file is written from.
TEST_F(FileCommands, ChangedSettingsReachTheEngineAndTheControllerLink)
{
    MySettings store(profile.getChildFile("Settings.settings"), "Settings");
    store.saveDelay = 0;
    MySettingsInstance = &store;
    m.Load("M2\n");
    // The planners take their settings as a run starts.
    auto run = [&] {
        EngineTestMachine::completions = 0;
        return MotionEngineInstance->Start(EngineTestMachine::OnCompleted, 0, 0, 1, {}) && m.WaitCompleted();
    };
    struct Case { int optionalBlock; double maxSpeed; double spindleMax; double ratio; };
    for (const Case& c : { Case { 1, 61, 12000, 0.5 }, Case { 0, 62, 24000, 0.25 }, Case { 1, 63, 12000, 0.5 } })
    {
        SettingsData edited = SettingsDataInstance;
        edited.gcodeOptionalBlock = c.optionalBlock;
        edited.motionMaxSpeed = c.maxSpeed;
        edited.ioOutputSpindleSpeedMin = 0;
        edited.ioOutputSpindleSpeedMax = c.spindleMax;
        edited.speedSpindleOverride = 1;
        ASSERT_TRUE(command->Settings().AcceptSettings(edited));
        InterpSetup options;
        MotionEngine::SetMachineRunOptions(options);
        EXPECT_EQ(options.optionalBlock, c.optionalBlock != 0) << "the engine's run options";
        ASSERT_TRUE(run());
        EXPECT_EQ(eng_GetPlannerSettings()->motionMaxSpeed, c.maxSpeed) << "the planners' settings";
        EXPECT_DOUBLE_EQ(SpindleSignal::Compute(1, 6000, ControllerSettings::Current()).ratio, c.ratio);
    }

    // An override set through the engine reaches its planner and the record.
    MotionEngine::SetFeedOverride(0.5);
    EXPECT_DOUBLE_EQ(SettingsDataInstance.speedFeedOverride, 0.5);
    ASSERT_TRUE(run());
    EXPECT_EQ(eng_GetPlannerSettings()->speedFeedOverride, 0.5);
    MotionEngine::SetFeedOverride(1.0);
    EXPECT_DOUBLE_EQ(SettingsDataInstance.speedFeedOverride, 1.0);

    // The simulator's serial and, once it closes, its position go into the
    // record; a later open continues from there.
    SettingsDataInstance.serial = 0;
    ControllerStateInstance->Open(ControllerState::Simulation, 0, 0, "", 0, 0);
    ASSERT_TRUE(ControllerStateInstance->IsConnected());
    EXPECT_EQ(SettingsDataInstance.serial, 65535);
    const int32_t steps[9] = { 700 };
    ASSERT_EQ(ControllerStateInstance->SetPosition(0, 1, steps), 1);
    ASSERT_TRUE(EngineTestMachine::WaitFor([] {
        ControllerStateInstance->UpdateNow();
        return ControllerStateInstance->Snapshot().motorPos[0] == 700 / SettingsDataInstance.motorStepsPerUnit[0];
    }, 3000));
    ControllerStateInstance->Close();
    EXPECT_EQ(SettingsDataInstance.simPosition[0], 700);
    ControllerStateInstance->Open(ControllerState::Simulation, 0, 0, "", 0, 0);
    EXPECT_DOUBLE_EQ(ControllerStateInstance->Snapshot().motorPos[0], 700 / SettingsDataInstance.motorStepsPerUnit[0]);
    ControllerStateInstance->Close();
    MySettingsInstance = nullptr;
}
