// The converter-thread frame: message sequence, stop and restart of a running
// import, refused second export, export written through a temporary file.
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "import/CSV2GCodeThread.h"
#include "import/GCode2CSV.h"
#include "import/ImportInstances.h"
#include "import/ImportReport.h"
#include "import/gerber/Gerber2GCodeThread.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace
{
/// Records the messages as the main form would receive them.
struct Recorder final : ConverterMessages
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<double> progress;
    std::vector<int> states;
    std::vector<std::string> texts;
    std::vector<std::string> notes;
    std::vector<std::string> titles;
    std::vector<std::string> sequence;   // "P100", "P0", "S6", ... (fractions left out)

    void Progress(double v) override
    {
        std::lock_guard<std::mutex> l(mutex);
        progress.push_back(v);
        if (v == 100.0 || v == 0.0) sequence.push_back(v == 0.0 ? "P0" : "P100");
        changed.notify_all();
    }
    void ImportEnded(int code, const std::string& text) override
    {
        std::lock_guard<std::mutex> l(mutex);
        states.push_back(code);
        texts.push_back(text);
        sequence.push_back("S" + std::to_string(code));
        changed.notify_all();
    }
    void ImportNote(const std::string& title, const std::string& text) override
    {
        std::lock_guard<std::mutex> l(mutex);
        titles.push_back(title);
        notes.push_back(text);
        sequence.push_back("N");
    }
    void ScriptMessage(const std::string&) override {}
    bool WaitConverting()
    {
        std::unique_lock<std::mutex> l(mutex);
        return changed.wait_for(l, std::chrono::seconds(60), [&] {
            return std::any_of(progress.begin(), progress.end(), [](double v) { return v > 0 && v < 1; });
        });
    }
    bool WaitStates(size_t n)
    {
        std::unique_lock<std::mutex> l(mutex);
        return changed.wait_for(l, std::chrono::seconds(60), [&] { return states.size() >= n; });
    }
};

class ConverterThreads : public TempFolderTest
{
protected:
    Recorder recorder;
    Interpreter::LineListCls store;
    // After what they write into: they end first.
    CSV2GCodeThread csvImport;
    GCode2CSV csvExport;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        ImportTest::DefaultSettings();
        InitCodeTables();
        ConverterMessagesInstance = &recorder;
        CSV2GCodeThreadInstance = &csvImport;
        GCode2CSVInstance = &csvExport;
        csvImport.SetTarget(&store);
    }
    void TearDown() override
    {
        ConverterThread::StopAll(ConverterThread::stopWaitMs);
        CSV2GCodeThreadInstance = nullptr;
        GCode2CSVInstance = nullptr;
        ConverterMessagesInstance = nullptr;
        Interpreter::ProgramStoreInstance = nullptr;
        TempFolderTest::TearDown();
    }
    std::string StoreText()
    {
        store.BuildIndex();
        std::string all;
        for (int k = 0; k < store.GetBlockCount(); ++k)
        {
            int n = 0;
            const char* b = store.GetBlock(k, n);
            all.append(b, static_cast<size_t>(n));
        }
        return all;
    }
};

TEST_F(ConverterThreads, FailedImportMessageSequence)
{
    ASSERT_TRUE(StartCSVImport(dir.getChildFile("missing.csv").getFullPathName()));
    ASSERT_TRUE(recorder.WaitStates(1));
    EXPECT_EQ(recorder.sequence, (std::vector<std::string>{ "P100", "P0", "P0", "S6" }));
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].rfind("The file can not be read", 0), 0u) << recorder.texts[0];
}

// The end of a run says what the window must show: what a reader skipped, and
// why nothing came of a file, which alone ends as a failure.
TEST_F(ConverterThreads, TheEndStateCarriesWhatWasSkippedOrWhyNothingCame)
{
    struct Case
    {
        const char* text;
        int state;
        const char* said;
    };
    const Case cases[] = {
        { "1 2\n3 4\n", 5, "" },
        { "1 2\nx y\n3 4\nq\n", 5,
          "Not all of the file was imported: 2 statements were skipped or not fully read; the first: CSV line 2: no "
          "coordinates, skipped. The program lists them all as comments at its start." },
        { "x y\n", 6, "Nothing was imported: CSV line 1: no coordinates, skipped" },
        { "# only a comment\n", 6, "Nothing was imported: the file holds nothing this importer can use." },
    };
    size_t n = 0;
    for (const Case& c : cases)
    {
        const juce::File f = dir.getChildFile("points" + std::to_string(n) + ".csv");
        ASSERT_TRUE(f.replaceWithText(c.text));
        ASSERT_TRUE(StartCSVImport(f.getFullPathName()));
        ASSERT_TRUE(recorder.WaitStates(++n));
        EXPECT_EQ(recorder.states.back(), c.state) << c.text;
        EXPECT_EQ(recorder.texts.back(), c.said) << c.text;
    }
}

TEST_F(ConverterThreads, RestartStopsTheRunningImportFirst)
{
    const juce::File big = dir.getChildFile("big.csv");
    {
        juce::FileOutputStream o(big);
        ASSERT_TRUE(o.openedOk());
        for (int i = 0; i < 400000; ++i) o << i << " " << (i % 7) << "\n";
    }
    const juce::File small = dir.getChildFile("small.csv");
    ASSERT_TRUE(small.replaceWithText("1 2\n3 4\n"));

    ASSERT_TRUE(StartCSVImport(big.getFullPathName()));
    // The first run reports a part done once it is well into its conversion.
    ASSERT_TRUE(recorder.WaitConverting());
    ASSERT_TRUE(StartCSVImport(small.getFullPathName()));
    ASSERT_TRUE(recorder.WaitStates(2));
    EXPECT_EQ(recorder.states, (std::vector<int>{ 6, 5 }));
    // Only the second program is in the store: the first one's lines are gone.
    EXPECT_EQ(StoreText(), "%\nG01 X1.0 Y2.0\nG01 X3.0 Y4.0\n%\n");
    EXPECT_EQ(juce::String(store.GetFileName()), small.getFullPathName());
}

/// An import of another kind that runs until it is asked to stop.
struct EndlessImport final : ConverterThread
{
    EndlessImport() : ConverterThread("Endless", true) {}
    ~EndlessImport() override { StopBeforeDestruction(); }
    bool Convert() override
    {
        while (!StopAsked()) juce::Thread::sleep(1);
        return true;
    }
};

// Imports of different kinds all write into the one program store: a new
// import ends the running one of any kind first.
TEST_F(ConverterThreads, ImportOfAnotherKindIsStoppedFirst)
{
    EndlessImport other;
    ASSERT_TRUE(other.StartImport());
    const juce::File small = dir.getChildFile("small.csv");
    ASSERT_TRUE(small.replaceWithText("1 2\n"));
    ASSERT_TRUE(StartCSVImport(small.getFullPathName()));
    ASSERT_TRUE(recorder.WaitStates(2));
    EXPECT_FALSE(other.isThreadRunning());
    EXPECT_EQ(recorder.states, (std::vector<int>{ 6, 5 }));
}

void Remember(bool ok);
std::atomic<int> callbacks{ 0 };
std::atomic<int> failures{ 0 };
void Remember(bool ok)
{
    ++callbacks;
    if (!ok) ++failures;
}

TEST_F(ConverterThreads, ExportOfEmptyProgramStartsNothing)
{
    Interpreter::ProgramStoreInstance = &store;
    callbacks = 0;
    StartGCode2CSVExport(dir.getChildFile("out.csv"), &Remember);
    juce::Thread::sleep(50);
    EXPECT_FALSE(csvExport.isThreadRunning());
    EXPECT_EQ(callbacks.load(), 0);
    EXPECT_FALSE(dir.getChildFile("out.csv").exists());
}

TEST_F(ConverterThreads, SecondExportWhileRunningIsRefused)
{
    // A program long enough to keep the first export busy.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "G02 X0 Y0 I5 J0\n";
    store.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), L"long.nc");
    store.BuildIndex();
    Interpreter::ProgramStoreInstance = &store;
    callbacks = 0;
    failures = 0;
    const juce::File first = dir.getChildFile("first.csv"), second = dir.getChildFile("second.csv");
    ASSERT_TRUE(second.replaceWithText("keep me"));
    StartGCode2CSVExport(first, &Remember);
    StartGCode2CSVExport(second, &Remember);
    EXPECT_EQ(failures.load(), 1);   // the second request, at once
    EXPECT_EQ(second.loadFileAsString(), "keep me");
    for (int i = 0; i < 60000 && callbacks.load() < 2; ++i) juce::Thread::sleep(1);
    EXPECT_EQ(callbacks.load(), 2);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_TRUE(first.existsAsFile());
}

// Before start-up made them and after shut-down ended them there is no thread
// to run on: nothing starts, and an export's requester hears it failed.
// What the program leaves undone of what was asked (copper the isolation
// cannot separate) is no part of the file left out: the run ends as a whole
// import, and the window is told under its own title before the end state.
TEST_F(ConverterThreads, AWarningOnTheProgramIsPostedBeforeTheEndOfAWholeImport)
{
    Gerber2GCodeThread gerber;
    Gerber2GCodeThreadInstance = &gerber;
    gerber.SetTarget(&store);
    // Two tracks 0.1 mm apart edge to edge: the 0.2 mm tool does not pass.
    const juce::File board = dir.getChildFile("board.gbr");
    ASSERT_TRUE(board.replaceWithText("%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.3*%\nD10*\nX0Y0D02*\nX10000000Y0D01*\n"
                                      "X0Y400000D02*\nX10000000Y400000D01*\nM02*\n"));
    ImportGerberOptions o;
    o.FileName = board.getFullPathName();
    ASSERT_TRUE(StartGerberImport(o));
    const bool ended = recorder.WaitStates(1);
    ConverterThread::StopAll(ConverterThread::stopWaitMs);
    Gerber2GCodeThreadInstance = nullptr;
    ASSERT_TRUE(ended);
    std::lock_guard<std::mutex> l(recorder.mutex);
    EXPECT_EQ(recorder.states, std::vector<int>{ 5 });
    EXPECT_EQ(recorder.texts, std::vector<std::string>{ "" });
    // The place: midway along them, between them.
    ASSERT_EQ(recorder.notes.size(), 1u);
    const std::string said = recorder.notes[0];
    double x = 0, y = 0;
    const char* const text = "Copper closer together than the 0.2 mm isolation tool can pass stays joined at 1 place: X%lf Y%lf";
    ASSERT_EQ(std::sscanf(said.c_str(), text, &x, &y), 2) << said;
    EXPECT_NEAR(x, 5, 0.01);
    EXPECT_NEAR(y, 0.2, 0.001);
    const std::string end = " (the file's coordinates, in mm)";
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), end.size())), end) << said;
    EXPECT_EQ(recorder.titles, std::vector<std::string>{ ImportReport::warningTitle });
    const auto note = std::find(recorder.sequence.begin(), recorder.sequence.end(), "N");
    EXPECT_LT(note, std::find(recorder.sequence.begin(), recorder.sequence.end(), "S5"));
    // The program holds it among its notes.
    EXPECT_NE(StoreText().find(";" + said + "\n"), std::string::npos) << StoreText();
}

TEST_F(ConverterThreads, WithoutItsThreadNothingStarts)
{
    Interpreter::ProgramStoreInstance = &store;
    store.LoadFromMemory("G1 X1\n", 6, L"one.nc");
    store.BuildIndex();
    CSV2GCodeThreadInstance = nullptr;
    GCode2CSVInstance = nullptr;
    const juce::File small = dir.getChildFile("small.csv");
    ASSERT_TRUE(small.replaceWithText("1 2\n"));
    EXPECT_FALSE(StartCSVImport(small.getFullPathName()));
    callbacks = 0;
    failures = 0;
    StartGCode2CSVExport(dir.getChildFile("out.csv"), &Remember);
    EXPECT_EQ(callbacks.load(), 1);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_FALSE(csvImport.isThreadRunning());
    EXPECT_FALSE(csvExport.isThreadRunning());
    EXPECT_TRUE(recorder.sequence.empty());
    EXPECT_FALSE(dir.getChildFile("out.csv").exists());
}
}
