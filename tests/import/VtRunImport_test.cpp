// "vtrun import" and "vtrun export" as the outside checks use them.
#include "ProcessOutput.h"
#include "GerberTestSupport.h"
#include "PcbGeometry.h"
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "DxfFixture.h"
#include "import/Dxf2GCodeThread.h"
#include "import/HPGL2GCodeThread.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/wait.h>

namespace
{
std::string Vtrun(const std::string& arguments, int& status, bool joinErrors = true)
{
    const std::string command = std::string(VT_BIN_DIR) + "/vtrun " + arguments + (joinErrors ? " 2>&1" : " 2>/dev/null");
    return TestProcess::Output(command, status);
}

std::string Quoted(const juce::File& f) { return "'" + f.getFullPathName().toStdString() + "'"; }

class VtRunImport : public TempFolderTest {};

TEST_F(VtRunImport, CsvToStandardOutputAndFile)
{
    const juce::File csv = ImportTest::DataFile("csv").getChildFile("points_malformed.csv");
    const std::string golden = ImportTest::ReadData("golden/points_malformed.nc");
    int status = 0;
    EXPECT_EQ(Vtrun("import " + Quoted(csv), status, false), golden);
    EXPECT_EQ(status, 0);
    const juce::File out = dir.getChildFile("out.nc");
    // The lines it skipped are also said on standard error.
    const std::string said = Vtrun("import " + Quoted(csv) + " --options units=1 -o " + Quoted(out), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said.rfind("vtrun import: CSV line ", 0), 0u) << said;
    EXPECT_EQ(said.find("%"), std::string::npos) << "the program goes to the file only: " << said;
    EXPECT_EQ(out.loadFileAsString().toStdString(), golden);
}

TEST_F(VtRunImport, FailuresExitWithTheEndState)
{
    int status = 0;
    EXPECT_EQ(Vtrun("import none.csv", status), "vtrun import: none.csv: no such file\n");
    EXPECT_EQ(status, 1);
    Vtrun("import " + Quoted(dir.getChildFile("drawing.xyz")), status);
    EXPECT_EQ(status, 1);
    Vtrun("import " + Quoted(dir.getChildFile("none.csv")) + " --options broken", status);
    EXPECT_EQ(status, 1);
}

TEST_F(VtRunImport, ExportCsvAndDxf)
{
    const juce::File program = ImportTest::DataFile("csv").getChildFile("export_small.nc");
    const juce::File out = dir.getChildFile("rows.csv");
    int status = 0;
    EXPECT_EQ(Vtrun("export " + Quoted(program) + " --to csv -o " + Quoted(out), status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.loadFileAsString(), ImportTest::DataFile("golden").getChildFile("export_small.csv").loadFileAsString());
    const std::string dxf = Vtrun("export " + Quoted(program) + " --to dxf -o " + Quoted(dir.getChildFile("a.dxf")), status);
    EXPECT_EQ(dxf, "");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dir.getChildFile("a.dxf").loadFileAsString().startsWith("999\nVantrello\n"));
}

TEST_F(VtRunImport, DxfAndHpglByTheirExtensions)
{
    ImportTest::DefaultSettings();
    DxfFixture::Text t;
    t.Entities().Line("Cut1", 0, 0, 10, 0).Circle("Cut1", 20, 0, 5).EndSection().Eof();
    const juce::File dxf = dir.getChildFile("drawing.dxf");
    ASSERT_TRUE(dxf.replaceWithText(t.text));
    StringLinesSink expected;
    Dxf2GCodeThread::ConvertText(t.text.data(), t.text.size(), ImportCADOptions::From(SettingsDataInstance),
                                 expected);
    int status = 0;
    EXPECT_EQ(Vtrun("import " + Quoted(dxf), status, false), expected.Joined());
    EXPECT_EQ(status, 0);
    const std::string plot = "IN;SP1;PU0,0;PD400,0;";
    StringLinesSink expectedPlot;
    HPGL2GCodeThread::ConvertText(plot.data(), plot.size(), ImportCADOptions::From(SettingsDataInstance),
                                  expectedPlot);
    for (const char* name : { "plot.plt", "plot.hpgl", "PLOT.HPG" })
    {
        const juce::File f = dir.getChildFile(name);
        ASSERT_TRUE(f.replaceWithText(plot));
        EXPECT_EQ(Vtrun("import " + Quoted(f), status, false), expectedPlot.Joined()) << name;
        EXPECT_EQ(status, 0) << name;
    }
    // A plot or drawing that cannot be read is a failed import.
    EXPECT_EQ(Vtrun("import none.plt", status), "vtrun import: none.plt: no such file\n");
    EXPECT_EQ(Vtrun("import none.dxf", status), "vtrun import: none.dxf: no such file\n");
}

TEST_F(VtRunImport, GerberAndDrillFilesByExtension)
{
    const std::string gerber = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1.0*%\nD10*\nX100000Y100000D03*\nX0Y0D02*X50000Y0D01*\nM02*\n";
    const juce::File copper = dir.getChildFile("board.GTL");
    ASSERT_TRUE(copper.replaceWithText(gerber));
    int status = 0;
    std::string expected;
    for (const std::string& l : GerberTest::Convert(gerber)) expected += l + "\n";
    EXPECT_EQ(Vtrun("import " + Quoted(copper), status, false), expected);
    EXPECT_EQ(status, 0);
    // Options come from the settings keys.
    ImportGerberOptions o = GerberTest::Options();
    o.CutModeCenterline = true;
    o.CutModeToolDiameter = 0.3;
    expected.clear();
    for (const std::string& l : GerberTest::Convert(gerber, o)) expected += l + "\n";
    EXPECT_EQ(Vtrun("import " + Quoted(copper) + " --options importGerber_CutModeCenterline=1 importGerber_CutModeToolDiameter=0.3",
                    status, false), expected);

    // A drill file: detected, then imported, as the dialog and the import do.
    const juce::File drill = dir.getChildFile("holes.drl");
    ASSERT_TRUE(drill.replaceWithText("%\nX012500Y037500\nX025000Y037500\nT5\nX050000Y012500\nM30\n"));
    EXPECT_EQ(Vtrun("import " + Quoted(drill), status, false), ImportTest::ReadData("golden/drill_no_tool_table.nc"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Vtrun("import none.gbr", status), "vtrun import: none.gbr: no such file\n");
    EXPECT_EQ(status, 1);
}

TEST_F(VtRunImport, GerberPassesAndFailingScriptsFromTheSettings)
{
    const juce::File copper = dir.getChildFile("pad.gbr");
    ASSERT_TRUE(copper.replaceWithText("%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1.0*%\nD10*X100000Y100000D03*\nM02*\n"));
    int status = 0;
    // The settings key holds a count, not a flag: 1 .. 100.
    for (const auto& [value, contours] : { std::pair<const char*, size_t>{ "3", 3 }, { "0", 1 }, { "2.7", 2 } })
    {
        const std::string program = Vtrun("import " + Quoted(copper) + " --options importGerber_CutModePasses=" + value, status, false);
        EXPECT_EQ(status, 0) << value;
        std::vector<std::string> lines;
        juce::StringArray split;
        split.addLines(juce::String(program));
        for (const juce::String& l : split) lines.push_back(l.toStdString());
        const PcbGeometry::Program cut = PcbGeometry::Replay(lines);
        EXPECT_EQ(cut.plunges.size(), contours) << value;
        const PcbGeometry::Measure m = PcbGeometry::Check(cut, { PcbGeometry::Circle(10, 10, 0.5) }, 1, 1);
        EXPECT_GE(m.nearest, 0.1 - 0.06) << value;
    }

    // A hook that throws fails the import: end state 6, exit status 1, and
    // the script's error says why.
    const juce::File profile = dir.getChildFile("profile");
    ASSERT_TRUE(profile.createDirectory());
    ASSERT_TRUE(profile.getChildFile("Scripts.txt").replaceWithText("function onImportMoveTraverse() { throw new Error('no'); }\n"));
    const juce::File drill = dir.getChildFile("holes.drl");
    ASSERT_TRUE(drill.replaceWithText("M48\nMETRIC\nT1C0.8\n%\nT1\nX10000Y10000\nM30\n"));
    const std::string withProfile = " --profile " + Quoted(profile);
    EXPECT_EQ(Vtrun("import " + Quoted(copper) + withProfile + " --options importGerber_ScriptEnabled=1", status),
              "vtrun import: Script error: Error: no\nvtrun import: " + copper.getFullPathName().toStdString()
                  + ": the import failed (state 6)\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Vtrun("import " + Quoted(drill) + withProfile + " --options importNCDrill_ScriptEnabled=1", status),
              "vtrun import: Script error: Error: no\nvtrun import: " + drill.getFullPathName().toStdString()
                  + ": the import failed (state 6)\n");
    EXPECT_EQ(status, 1);
    // The same without scripts succeeds.
    Vtrun("import " + Quoted(drill) + withProfile, status);
    EXPECT_EQ(status, 0);
    // A script that does not even compile fails the import as well: the
    // program asked for is the one with the script's output.
    ASSERT_TRUE(profile.getChildFile("Scripts.txt").replaceWithText("function onImportHeader( {\n"));
    const std::string said = Vtrun("import " + Quoted(drill) + withProfile + " --options importNCDrill_ScriptEnabled=1", status);
    EXPECT_EQ(said.rfind("vtrun import: Script error: SyntaxError", 0), 0u) << said;
    EXPECT_EQ(status, 1);
}
}
