// The parameter file: reading its lines, loading it into an interpreter, and
// writing the persistent values back without losing anything else in it.
#include "ExecTestSupport.h"
#include "InterpTestSupport.h"
#include "interpreter/state/InterpSettings.h"
#include "interpreter/params/ParameterFile.h"
#include "interpreter/tables/SystemParamTable.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using InterpTest::MakeInterp;
using InterpTest::TempDir;
using Interpreter::InterpCls;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void WriteFile(const juce::File& f, const std::string& text)
{
    ASSERT_TRUE(f.replaceWithData(text.data(), text.size()));
}

std::string ReadFile(const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData(m);
    return std::string(static_cast<const char*>(m.getData()), m.getSize());
}

void Unset(AxisVec& v)
{
    for (double& a : v.axis) a = kNaN;
}
}

TEST(ParameterFile, WhichLinesHoldAParameter)
{
    const struct { const char* line; bool holds; const char* name; double value; } rows[] = {
        { "_workoff_x 12.5\n", true, "_workoff_x", 12.5 },
        { "_workoff_x  12.5", true, "_workoff_x", 12.5 },
        { "  _workoff_x 7", true, "_workoff_x", 7 },
        { "_workoff_x\t12.5", true, "_workoff_x", 12.5 },   // a tab is a blank
        { "\t_home1_x \t 5\t;x", true, "_home1_x", 5 },
        { "_a 1e3", true, "_a", 1000 },
        { "_a -2.5E-1", true, "_a", -0.25 },
        { "_a 1e", false, "", 0 },
        { "_a 12,5", false, "", 0 },
        { "_a 5mm", false, "", 0 },
        { "_a inf", false, "", 0 },
        { "_a 0x10", false, "", 0 },
        { "_a -.5", true, "_a", -0.5 },
        { "_a +2", true, "_a", 2 },
        { "_a 1.2.3", false, "", 0 },
        { "_a 5 more words", true, "_a", 5 },
        { "_a 5\r\n", true, "_a", 5 },
        { "_a abc", false, "", 0 },
        { "_a nan", false, "", 0 },
        { "_a +-", false, "", 0 },
        { "_a", false, "", 0 },
        { "; _a 1", false, "", 0 },
        { "\r\n", false, "", 0 },
        { "", false, "", 0 },
    };
    for (const auto& r : rows)
    {
        std::string name;
        double value = 0;
        EXPECT_EQ(ParameterFile::ParseLine(r.line, name, value), r.holds) << r.line;
        if (!r.holds) continue;
        EXPECT_EQ(name, r.name);
        EXPECT_EQ(value, r.value) << r.line;
    }
    // A number too large for a double would load as infinity.
    std::string name;
    double value = 0;
    EXPECT_FALSE(ParameterFile::ParseLine("_a 1" + std::string(400, '0'), name, value));
}

// An editor's byte-order mark before the first line hides no name: the line
// sets its parameter.
TEST(ParameterFile, AByteOrderMarkIsNoPartOfTheFirstLine)
{
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    WriteFile(file, "\xEF\xBB\xBF_workoff_x 12.5\n_workoff_y\t3\n");
    auto interp = MakeInterp();
    EXPECT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    EXPECT_EQ(interp->state.modal.workOffset.axis[0], 12.5);
    EXPECT_EQ(interp->state.modal.workOffset.axis[1], 3);
    EXPECT_TRUE(interp->ParameterLinesNotRead().empty());
}

TEST(ParameterFile, LoadSetsPersistentAndPlainParametersOnly)
{
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    const std::string longComment = ";" + std::string(600, 'c') + " _workoff_y 9\n";
    WriteFile(file, "; machine 1\n_workoff_x 12.5\n_HOME2_Z -3\n_start_firstline 10\n_x 5\n_undeclared 3\n" +
                    longComment + "_home1_b nan\n");
    const auto saved = std::make_unique<SettingsData>(SettingsDataInstance);
    SettingsDataInstance.units = 1;        // inches in the settings change nothing: the file is millimetres
    auto interp = MakeInterp();
    interp->state.modal.home1.axis[4] = 4;
    EXPECT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    SettingsDataInstance = *saved;
    const ModalState& m = interp->state.modal;
    EXPECT_EQ(m.workOffset.axis[0], 12.5);
    EXPECT_EQ(m.workOffset.axis[1], 0);    // inside a comment, however long the line
    EXPECT_EQ(m.home2.axis[2], -3);
    EXPECT_EQ(m.home1.axis[4], 4);         // an unreadable value leaves the old one
    NamedParamTable& g = interp->state.globals;
    EXPECT_EQ(g.GetValue("_start_firstline"), 10);
    EXPECT_EQ(g.GetValue("_workoff_x"), 12.5);
    // A computed parameter: the line has no lasting effect.
    EXPECT_EQ(g.GetValue("_x"), interp->state.WorkPosition.axis[0]);
    EXPECT_NE(g.GetValue("_x"), 5);
    EXPECT_EQ(g.Find("_undeclared"), nullptr);
    EXPECT_EQ(g.Count(), 515);
}

TEST(ParameterFile, LoadPreparesTheStateEvenWithoutAFile)
{
    TempDir dir;
    auto interp = MakeInterp();
    CoordSystemEntry* system = interp->setup.coordSystems.GetEntry(1);
    system->number = 1;
    system->offset.Clear();
    system->offset.axis[0] = 100;
    system->offset.axis[1] = kNaN;
    system->R = 30;
    ToolTableEntry* tool = interp->setup.tools.GetEntry(0);
    tool->number = 0;
    tool->offset.Clear();
    tool->offset.axis[2] = -7;
    interp->state.modal.coordSystemOffset.axis[1] = 55;
    interp->state.modal.feedPerMinute = 1;
    interp->state.MoveCount = 9;
    interp->state.cycle.code = 810;
    interp->state.params[0] = 2.5;
    EXPECT_EQ(interp->LoadParameters(TempDir::Wide(dir.File("missing.txt")).c_str()), -1);
    const ModalState& m = interp->state.modal;
    EXPECT_EQ(m.coordSystemOffset.axis[0], 100);
    EXPECT_EQ(m.coordSystemOffset.axis[1], 55);     // unset in the table: kept
    EXPECT_EQ(m.coordSystemRotation, 30);
    EXPECT_EQ(m.toolOffset.axis[2], -7);
    EXPECT_EQ(m.feedPerMinute, SettingsDataInstance.speedFeed);
    EXPECT_EQ(interp->state.MoveCount, 0);
    EXPECT_EQ(interp->state.cycle.code, 800);
    EXPECT_TRUE(std::isnan(interp->state.cycle.values[0]));
    EXPECT_EQ(interp->state.globals.Count(), 515);
    EXPECT_EQ(interp->state.globals.GetValue("_returnvalue"), 2.5);
}

TEST(ParameterFile, SaveWritesTheSetAxesInGroups)
{
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    auto interp = MakeInterp();
    interp->LoadParameters(TempDir::Wide(file).c_str());
    ModalState& m = interp->state.modal;
    Unset(m.workOffset);
    Unset(m.home1);
    Unset(m.home2);
    m.workOffset.axis[0] = 1;
    ASSERT_TRUE(interp->SaveParameters());
    EXPECT_EQ(ReadFile(file), "_workoff_x 1.0\n\n\n");
    m.home1.axis[2] = -12.345;
    m.home2.axis[3] = std::numeric_limits<double>::infinity();
    m.home2.axis[8] = 0.5;
    ASSERT_TRUE(interp->SaveParameters());
    EXPECT_EQ(ReadFile(file), "_workoff_x 1.0\n\n_home1_z -12.345\n\n_home2_w 0.5\n");
}

TEST(ParameterFile, ValuesComeBackExactly)
{
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    const double values[9] = { 1e-7, -0.1, 1.0 / 3.0, 123456.789012345, 1e15, -0.0, 4e-7, 2.0, -1e-12 };
    auto writer = MakeInterp();
    writer->LoadParameters(TempDir::Wide(file).c_str());
    for (int i = 0; i < 9; ++i)
    {
        writer->state.modal.workOffset.axis[i] = values[i];
        writer->state.modal.home1.axis[i] = -values[i];
        writer->state.modal.home2.axis[i] = values[i] * 3;
    }
    ASSERT_TRUE(writer->SaveParameters());
    auto reader = MakeInterp();
    ASSERT_EQ(reader->LoadParameters(TempDir::Wide(file).c_str()), 0);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(reader->state.modal.workOffset.axis[i], values[i]) << i;
        EXPECT_EQ(reader->state.modal.home1.axis[i], -values[i]) << i;
        EXPECT_EQ(reader->state.modal.home2.axis[i], values[i] * 3) << i;
    }
}

TEST(ParameterFile, SaveKeepsTheLinesItDoesNotOwn)
{
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    WriteFile(file, "; my machine\r\n_workoff_x 5\n_start_firstline 10\n\n_WORKOFF_Y 6\nfoo bar baz\n_home1_z 1\n"
                    "_home2_q 4\n_x 3");
    auto interp = MakeInterp();
    ASSERT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    ModalState& m = interp->state.modal;
    Unset(m.workOffset);
    Unset(m.home1);
    Unset(m.home2);
    m.workOffset.axis[0] = 8;
    ASSERT_TRUE(interp->SaveParameters());
    const std::string expected = "; my machine\r\n_start_firstline 10\nfoo bar baz\n_home2_q 4\n_x 3\n"
                                 "_workoff_x 8.0\n\n\n";
    EXPECT_EQ(ReadFile(file), expected);
    ASSERT_TRUE(interp->SaveParameters());      // saving again changes nothing
    EXPECT_EQ(ReadFile(file), expected);
    ASSERT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    EXPECT_EQ(interp->state.globals.GetValue("_start_firstline"), 10);
}

// Loading from a stream and writing into one (the fuzz target's way) give
// what the file does; a stream load names no file, so a save writes nothing.
TEST(ParameterFile, StreamsReadAndWriteAsTheFileDoes)
{
    const std::string text = "; my machine\r\n_workoff_x 5\n_start_firstline 10\n_workoff_y 1x\n_home1_z 1e1";
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    WriteFile(file, text);
    auto fromFile = MakeInterp();
    ASSERT_EQ(fromFile->LoadParameters(TempDir::Wide(file).c_str()), 0);
    ASSERT_TRUE(fromFile->SaveParameters());

    auto fromMemory = MakeInterp();
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    ASSERT_EQ(fromMemory->LoadParametersFrom(in), 0);
    std::fclose(in);
    EXPECT_EQ(fromMemory->ParameterLinesNotRead(), fromFile->ParameterLinesNotRead());
    EXPECT_EQ(fromMemory->state.modal.home1.axis[2], 10);
    EXPECT_EQ(fromMemory->GetParameterFile()[0], L'\0');
    EXPECT_TRUE(fromMemory->SaveParameters());

    std::vector<std::string> lines;
    in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    ASSERT_TRUE(ParameterFile::ReadLines(in, lines));
    std::fclose(in);
    EXPECT_EQ(lines.size(), 5u);
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    ASSERT_TRUE(ParameterFile::Write(out, lines, ParameterFile::FormatPersistent(fromMemory->state.modal),
                                     fromMemory->state.modal.workOffsetUnreadable));
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, length), ReadFile(file));
    std::free(buffer);
}

// An axis read from one line and made unreadable by a later one: the save
// writes no value for it, so its readable line must stay in the file, or the
// value would be gone after the next load.
TEST(ParameterFile, TheReadableLineOfAnAxisLaterUnreadableSurvivesTheSave)
{
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    WriteFile(file, "_workoff_x 12.5\n_workoff_y -1e2\n_workoff_y -_w1e2\n");
    auto interp = MakeInterp();
    ASSERT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    ModalState& m = interp->state.modal;
    EXPECT_EQ(m.workOffsetUnreadable, 1u << 1);
    ASSERT_TRUE(interp->SaveParameters());
    const std::string saved = ReadFile(file);
    const std::string kept = "_workoff_y -1e2\n_workoff_y -_w1e2\n_workoff_x 12.5\n";
    EXPECT_EQ(saved.substr(0, kept.size()), kept);
    EXPECT_EQ(saved.find("_workoff_y", kept.size()), std::string::npos);   // no value of its own for y
    Unset(m.workOffset);
    ASSERT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    EXPECT_EQ(m.workOffset.axis[1], -100);
    EXPECT_EQ(m.workOffsetUnreadable, 1u << 1);
}

// A persistent line whose value cannot be read is neither taken for 0 in
// silence nor dropped by the next save: it stays (the saved value follows it)
// and the load names it.
TEST(ParameterFile, ALineThatCannotBeReadSurvivesTheSaveAndIsNamed)
{
    TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    WriteFile(file, "_workoff_z 12,5\n_workoff_x 1e1\n; note\n");
    auto interp = MakeInterp();
    ASSERT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    ModalState& m = interp->state.modal;
    EXPECT_EQ(m.workOffset.axis[0], 10);
    ASSERT_EQ(interp->ParameterLinesNotRead().size(), 1u);
    EXPECT_EQ(interp->ParameterLinesNotRead()[0].first, 1);
    EXPECT_EQ(interp->ParameterLinesNotRead()[0].second, "_workoff_z 12,5\n");
    Unset(m.workOffset);
    Unset(m.home1);
    Unset(m.home2);
    m.workOffset.axis[0] = 3;
    ASSERT_TRUE(interp->SaveParameters());
    EXPECT_EQ(ReadFile(file), "_workoff_z 12,5\n; note\n_workoff_x 3.0\n\n\n");
    // A value the axis held before the load is not saved as if the file had
    // given it: the next load would take it in silence.
    m.workOffset.axis[2] = 7;
    ASSERT_TRUE(interp->SaveParameters());
    EXPECT_EQ(ReadFile(file), "_workoff_z 12,5\n; note\n_workoff_x 3.0\n\n\n");
    ASSERT_EQ(interp->LoadParameters(TempDir::Wide(file).c_str()), 0);
    EXPECT_EQ(m.workOffsetUnreadable, 1u << 2);
    EXPECT_EQ(m.workOffsetUnreadableLine, 1);
}

TEST(ParameterFile, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    TempDir dir;
    auto interp = MakeInterp();
    // The folder of the file is a plain file: nothing can be written there.
    const juce::File notAFolder = dir.File("plain");
    WriteFile(notAFolder, "x");
    interp->LoadParameters(TempDir::Wide(notAFolder.getChildFile("Parameters.txt")).c_str());
    EXPECT_FALSE(interp->SaveParameters());
    EXPECT_EQ(ReadFile(notAFolder), "x");

    // The path names a folder: it cannot be replaced by a file.
    const juce::File folder = dir.File("Parameters.txt");
    ASSERT_TRUE(folder.createDirectory());
    interp->LoadParameters(TempDir::Wide(folder).c_str());
    EXPECT_FALSE(interp->SaveParameters());
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(dir.folder.getFile().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);

    // A successful save leaves no temporary file behind.
    const juce::File good = dir.File("good.txt");
    interp->LoadParameters(TempDir::Wide(good).c_str());
    EXPECT_TRUE(interp->SaveParameters());
    EXPECT_EQ(dir.folder.getFile().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 3);

    // Without a file nothing is written, and that is no failure.
    interp->parameterFile[0] = 0;
    EXPECT_TRUE(interp->SaveParameters());
}

// A run whose end cannot write the file fails with the file's name; the
// machine has still been told that the program ended.
TEST(ParameterFile, ARunThatCannotSaveItFails)
{
    TempDir dir;
    const juce::File file = dir.File("missing").getChildFile("Parameters.txt");
    auto run = ExecTest::Lines({ "#<_home1_x> = 3", "M30" }, [&file](InterpCls& i) {
        i.setup.saveOnEnd = true;
        i.LoadParameters(TempDir::Wide(file).c_str());
    });
    EXPECT_EQ(run->rc, 1);
    EXPECT_EQ(run->Error(), "Unable to save file '" + file.getFullPathName().toStdString() + "'");
    ASSERT_FALSE(run->records.empty());
    EXPECT_EQ(run->records.back().type, MotionCmd::End);
}

TEST(ParameterFile, PersistentNamesAndTheirSlots)
{
    EXPECT_TRUE(ParameterFile::IsPersistentName("_workoff_w"));
    EXPECT_TRUE(ParameterFile::IsPersistentName("_HOME1_X"));
    EXPECT_TRUE(ParameterFile::IsPersistentName("_home2_w"));
    EXPECT_FALSE(ParameterFile::IsPersistentName("_workoff"));
    EXPECT_FALSE(ParameterFile::IsPersistentName("_home1_xx"));
    EXPECT_FALSE(ParameterFile::IsPersistentName("_tooloff_x"));
    ModalState m;
    m.Reset(InterpSettings{});
    ParameterFile::ApplyPersistentParam(m, 91, 1);
    ParameterFile::ApplyPersistentParam(m, 150, 2);
    ParameterFile::ApplyPersistentParam(m, 167, 3);
    ParameterFile::ApplyPersistentParam(m, 92, 4);     // _tooloff: not persistent
    EXPECT_EQ(m.workOffset.axis[8], 1);
    EXPECT_EQ(m.home1.axis[0], 2);
    EXPECT_EQ(m.home2.axis[8], 3);
    EXPECT_EQ(m.toolOffset.axis[0], 0);
}
