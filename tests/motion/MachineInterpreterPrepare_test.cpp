// Loading the profile's tables names every line it cannot read in the
// application log (the lines stay in their files, and a tool or coordinate
// system they name is refused when used).
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <juce_core/juce_core.h>
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MachineInterpreter.h"

namespace {

struct Log final : LogSink
{
    std::vector<std::string> lines;
    void AddLogLine(const std::string& text, bool) override { lines.push_back(text); }
    void ShowStatusText(const std::string&) override {}
};

void Write(const juce::File& f, const std::string& text)
{
    ASSERT_TRUE(f.replaceWithData(text.data(), text.size()));
}

// Prepares `interp` as the program's interpreter from `profile`, with `log`
// as the application log.
MachineInterpreter::FileNotes Prepare(Interpreter::InterpCls& interp, const juce::File& profile, Log& log)
{
    LogSink* const before = LogSinkInstance;
    LogSinkInstance = &log;
    Interpreter::InterpreterInstance = &interp;
    MachineInterpreter::FileNotes notes = MachineInterpreter::Prepare(profile);
    Interpreter::InterpreterInstance = nullptr;
    LogSinkInstance = before;
    return notes;
}

struct Profile
{
    juce::TemporaryFile temp;
    juce::File folder = temp.getFile();
    Profile() { folder.createDirectory(); }
    ~Profile() { folder.deleteRecursively(); }
};

TEST(MachineInterpreterPrepare, LinesThatCannotBeReadAreLogged)
{
    juce::TemporaryFile temp;
    const juce::File profile = temp.getFile();
    ASSERT_TRUE(profile.createDirectory());
    Write(profile.getChildFile("ToolTable.txt"), "; tools\nT1 D6\nT3 D 2.0 Z-5\n");
    Write(profile.getChildFile("CoordinateSystem.txt"), "N2 X 10\n");
    Write(profile.getChildFile("Parameters.txt"), "; work\n_workoff_x 12,5\n_workoff_y 2\n");
    Log log;
    LogSink* const before = LogSinkInstance;
    LogSinkInstance = &log;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    Interpreter::InterpreterInstance = interp.get();
    MachineInterpreter::Prepare(profile);
    Interpreter::InterpreterInstance = nullptr;
    LogSinkInstance = before;
    profile.deleteRecursively();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "CoordinateSystem.txt: line 1 can not be read and is kept as it is: N2 X 10",
                             "ToolTable.txt: line 3 can not be read and is kept as it is: T3 D 2.0 Z-5",
                             "Parameters.txt: line 2 can not be read and is kept as it is: _workoff_x 12,5",
                         }));
    EXPECT_NE(interp->setup.tools.Unreadable(3), nullptr);
    EXPECT_EQ(interp->state.modal.workOffset.axis[1], 2);
}

// Bytes of no text encoding in a table line reach the log as text, decoded as
// program text is, instead of being handed to a UTF-8 reader that runs past
// them.
TEST(MachineInterpreterPrepare, RawBytesOfALineAreDecodedForTheLog)
{
    Profile profile;
    Write(profile.folder.getChildFile("ToolTable.txt"), "\x12\xa3\xe0\xd2%\xa0\x12\x85\x97\xfc\xecj\n");
    Log log;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    Prepare(*interp, profile.folder, log);
    ASSERT_EQ(log.lines.size(), 1u);
    const juce::String line = juce::String::fromUTF8(log.lines[0].c_str());
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(log.lines[0].c_str(), static_cast<int>(log.lines[0].size())));
    EXPECT_EQ(line, juce::String::fromUTF8("ToolTable.txt: line 1 can not be read and is kept as it is: "
                                           "?\xc2\xa3\xc3\xa0\xc3\x92%\xc2\xa0?\xe2\x80\xa6\xe2\x80\x94\xc3\xbc\xc3\xacj"));
}

// A language's text for the message is filled in, never used as a printf
// format: conversions it holds stay text.
TEST(MachineInterpreterPrepare, TranslatedMessageIsNoFormat)
{
    Profile profile;
    const juce::File lang = profile.folder.getChildFile("Lang");
    ASSERT_TRUE(lang.createDirectory());
    Write(lang.getChildFile("X.txt"), "(name, X)\n%s: line %d can not be read and is kept as it is: %s="
                                      "%n%n%s%s%s%s%p Zeile %d in %s: %s %x%%\n");
    TranslationTable* const before = TranslationTableInstance;
    TranslationTable table(lang);
    ASSERT_TRUE(table.LoadLanguage("X.txt"));
    TranslationTableInstance = &table;
    Write(profile.folder.getChildFile("CoordinateSystem.txt"), "N2 X 10\n");
    Log log;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    Prepare(*interp, profile.folder, log);
    TranslationTableInstance = before;
    EXPECT_EQ(log.lines, (std::vector<std::string>{ "%n%nCoordinateSystem.txt1N2 X 10%p Zeile  in :  %x%" }));
}

// A tool or coordinate system defined twice: the later line counts, and the
// earlier one is named in the log and given to the caller apart from the
// lines that cannot be read.
TEST(MachineInterpreterPrepare, LinesDefinedAgainAreLoggedApart)
{
    Profile profile;
    Write(profile.folder.getChildFile("ToolTable.txt"), "T1 D6 Z-10\nT2 D3\nT1 D6 Z-12\nT3 D 1\n");
    Write(profile.folder.getChildFile("CoordinateSystem.txt"), "N1 X5\nN1 X6\n");
    Log log;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    const MachineInterpreter::FileNotes notes = Prepare(*interp, profile.folder, log);
    const std::vector<std::string> again{
        "CoordinateSystem.txt: line 1 is not used: coordinate system 1 is defined again on line 2 (line 1 is kept in "
        "the file): N1 X5",
        "ToolTable.txt: line 1 is not used: tool 1 is defined again on line 3 (line 1 is kept in the file): T1 D6 Z-10",
    };
    EXPECT_EQ(notes.definedAgain, again);
    EXPECT_EQ(notes.notRead, (std::vector<std::string>{
                                 "ToolTable.txt: line 4 can not be read and is kept as it is: T3 D 1" }));
    EXPECT_EQ(log.lines, (std::vector<std::string>{ again[0], again[1], notes.notRead[0] }));
    EXPECT_EQ(interp->setup.tools.GetEntry(1)->offset.axis[2], -12);
    EXPECT_EQ(interp->setup.coordSystems.GetEntry(1)->offset.axis[0], 6);
}

// A reload holds exactly what the files hold now: a tool or coordinate
// system removed from its file is gone, one kept is still there.
TEST(MachineInterpreterPrepare, ReloadDropsEntriesRemovedFromTheFiles)
{
    Profile profile;
    Write(profile.folder.getChildFile("ToolTable.txt"), "T1 D6 Z-10\nT2 D3 Z-5\n");
    Write(profile.folder.getChildFile("CoordinateSystem.txt"), "N1 X5\nN2 X10\n");
    Log log;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    Prepare(*interp, profile.folder, log);
    ASSERT_EQ(interp->setup.tools.GetEntry(2)->number, 2);
    ASSERT_EQ(interp->setup.coordSystems.GetEntry(2)->number, 2);
    Write(profile.folder.getChildFile("ToolTable.txt"), "T1 D6 Z-10\n");
    Write(profile.folder.getChildFile("CoordinateSystem.txt"), "N1 X5\n");
    Prepare(*interp, profile.folder, log);
    EXPECT_EQ(interp->setup.tools.GetEntry(1)->offset.axis[2], -10);
    EXPECT_EQ(interp->setup.tools.GetEntry(2)->number, -1);
    EXPECT_EQ(interp->setup.coordSystems.GetEntry(1)->offset.axis[0], 5);
    EXPECT_EQ(interp->setup.coordSystems.GetEntry(2)->number, -1);
}
}
