// The CSV export: rows and columns, the kept golden export of a small
// program, and an existing file left alone when the export fails.
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "import/GCode2CSV.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace
{
// Runs G-code text through the CSV exporter in a temporary folder and compares the resulting file.
// Run fills program and leaves it to Export to read. The display settings are global, so a test
// may change them freely only because TearDown puts the saved copy back.
class CsvExport : public TempFolderTest
{
protected:
    Interpreter::LineListCls program;
    SettingsData saved;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        ImportTest::DefaultSettings();
        InitCodeTables();
        // Copied after DefaultSettings, so TearDown restores the defaults, not the values from
        // before the test.
        saved = SettingsDataInstance;
    }
    void TearDown() override
    {
        SettingsDataInstance = saved;
        TempFolderTest::TearDown();
    }
    bool Run(const std::string& text, const juce::File& out, juce::String& error)
    {
        program.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), L"p.nc");
        program.BuildIndex();
        return GCode2CSV::Export(program, out, nullptr, error);
    }
};

TEST_F(CsvExport, StraightMoveWithAllColumns)
{
    const juce::File out = dir.getChildFile("a.csv");
    juce::String error;
    ASSERT_TRUE(Run("G00 X10 Y5\n", out, error)) << error;
    // Axes the program never names still get a column, at 0.0.
    EXPECT_EQ(out.loadFileAsString(), "X10.0\tY5.0\tZ0.0\tA0.0\tB0.0\tC0.0\tU0.0\tV0.0\tW0.0\n");
}

TEST_F(CsvExport, ColumnOrderFromTheDisplaySettings)
{
    // Each entry is an axis index and -1 leaves its column out: 2, 0 gives Z then X, so X3 Z-1
    // becomes "Z-1.0", tab, "X3.0".
    const int order[9] = { 2, 0, -1, -1, -1, -1, -1, -1, -1 };
    for (int k = 0; k < 9; ++k) SettingsDataInstance.displayAxisOrder[k] = order[k];
    ImportTest::HandInSettings();
    const juce::File out = dir.getChildFile("b.csv");
    juce::String error;
    ASSERT_TRUE(Run("G01 X3 Z-1 F100\n", out, error)) << error;
    EXPECT_EQ(out.loadFileAsString(), "Z-1.0\tX3.0\n");
}

TEST_F(CsvExport, GoldenExportOfASmallProgram)
{
    const juce::File out = dir.getChildFile("c.csv");
    juce::String error;
    ASSERT_TRUE(Run(ImportTest::ReadData("csv/export_small.nc"), out, error)) << error;
    const juce::File golden = ImportTest::DataFile("golden").getChildFile("export_small.csv");
    // With the variable set, the new output replaces the golden file first, so the comparison
    // below then sees a copy of it.
    if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) out.copyFileTo(golden);
    EXPECT_EQ(out.loadFileAsString(), golden.loadFileAsString());
}

TEST_F(CsvExport, FailedExportKeepsTheExistingFile)
{
    const juce::File out = dir.getChildFile("d.csv");
    ASSERT_TRUE(out.replaceWithText("old rows\n", false, false, "\n"));
    juce::String error;
    // The first block is valid and the second has a Q without a number, so the export fails after
    // good input.
    EXPECT_FALSE(Run("G00 X1\nG01 X2 Q\n", out, error));
    EXPECT_TRUE(error.isNotEmpty());
    EXPECT_EQ(out.loadFileAsString(), "old rows\n");
    // Only d.csv may remain. This count skips hidden files, so the next one looks for dot names
    // separately.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFiles, ".*"), 0);
}
}
