// "vtrun commands" and "vtrun script" as developers and outside checks use
// them: the table one line per id, and the built-in script of an id exactly as
// it is written into a script file, whatever the profile's settings.
#include "ProcessOutput.h"
#include "command/scripts/DefaultScripts.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/wait.h>

namespace
{
// Runs the built vtrun program through the shell and compares its output and exit status with
// golden files, exact messages and single table rows. Settings reach it only as a profile folder
// written below the test's temporary folder and named with --profile. Error output is dropped
// unless the caller asks for it, so that the script and table checks see standard output alone.
std::string Vtrun(const std::string& arguments, int& status, bool withErrors = false)
{
    const std::string command = juce::String(VT_BIN_DIR).toStdString() + "/vtrun " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    return TestProcess::Output(command, status);
}

// The file is read as raw data, so its line ends are compared as they are stored. One that cannot
// be read gives an empty string, which then fails against a script that prints anything.
std::string Golden(int id)
{
    juce::MemoryBlock bytes;
    juce::File(VT_TEST_DATA_DIR).getChildFile("golden").getChildFile(juce::String(id) + ".gcode").loadFileAsData(bytes);
    return bytes.toString().toStdString();
}

// `settings` is the XML that goes inside the root element, so an empty text gives a profile that
// sets nothing.
juce::File Profile(const juce::File& dir, const char* name, const char* settings)
{
    const juce::File folder = dir.getChildFile(name);
    folder.createDirectory();
    folder.getChildFile("Settings.settings")
        .replaceWithText(juce::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n") + settings + "</Settings>\n");
    return folder;
}
}

class VtRunCommands : public TempFolderTest {};

TEST_F(VtRunCommands, ScriptsAreTheGoldenBytesForEverySettingsVariant)
{
    struct Variant { const char* name; const char* settings; };
    // The expected script is the same golden file for every variant, so none of these settings may
    // change a single byte of it.
    const Variant variants[] = {
        { "defaults", "" },
        { "inch", "  <units>1</units>\n" },
        { "nine-axes", "  <displayAxisEnabled3>1</displayAxisEnabled3>\n  <displayAxisEnabled4>1</displayAxisEnabled4>\n"
                       "  <displayAxisEnabled5>1</displayAxisEnabled5>\n  <displayAxisEnabled8>1</displayAxisEnabled8>\n" },
        { "homing", "  <homeOrder0>2</homeOrder0>\n  <homeOrder2>1</homeOrder2>\n  <homeDir0>1</homeDir0>\n"
                    "  <homeDir2>-1</homeDir2>\n  <refLimitPosPin0>3</refLimitPosPin0>\n" },
        { "probe", "  <refSensorPin0>5</refSensorPin0>\n  <refSensorPin1>6</refSensorPin1>\n" },
    };
    for (const Variant& v : variants)
    {
        const juce::File profile = Profile(dir, v.name, v.settings);
        // The ids come from the script table itself, so a newly added script is tested at once and
        // needs a golden file of its own.
        for (int id : DefaultScripts::Ids())
        {
            int status = -1;
            const std::string out = Vtrun("script " + std::to_string(id) + " --profile '" + profile.getFullPathName().toStdString() + "'", status);
            EXPECT_EQ(status, 0) << v.name << " " << id;
            EXPECT_EQ(out, Golden(id)) << v.name << " " << id;
        }
    }
}

TEST_F(VtRunCommands, AnIdWithoutAScriptIsRefusedWithAMessage)
{
    struct Case { const char* arguments; int status; const char* output; };
    // Exit 1 is for a number that has no script, and -1 counts as a number here, not as an option.
    // Exit 2 with the usage line is for a missing or non-numeric id.
    const Case cases[] = {
        { "script 882", 1, "vtrun script: command 882 has no built-in script\n" },
        { "script 1203", 1, "vtrun script: command 1203 has no built-in script\n" },
        { "script -1", 1, "vtrun script: command -1 has no built-in script\n" },
        { "script x", 2, "usage: vtrun script ID [--profile DIR]\n" },
        { "script", 2, "usage: vtrun script ID [--profile DIR]\n" },
    };
    for (const Case& c : cases)
    {
        int status = -1;
        EXPECT_EQ(Vtrun(c.arguments, status, true), c.output) << c.arguments;
        EXPECT_EQ(status, c.status) << c.arguments;
    }
}

TEST_F(VtRunCommands, TheTablePrintsOneLinePerIdWithTicksFromTheProfile)
{
    int status = -1;
    juce::StringArray lines;
    lines.addLines(juce::String::fromUTF8(Vtrun("commands", status).c_str()));
    lines.removeEmptyStrings(false);
    ASSERT_EQ(status, 0);
    // Ids run from 0 to 1202, one row each, so a row's index is its id and 1203 is the first id
    // past the end.
    ASSERT_EQ(lines.size(), 1203);
    EXPECT_EQ(lines[0], "0\t/Not Implemented\tNot Implemented\t--\t");
    // The tick is the T in the fourth column. It is set here without a profile and must be gone
    // below, where displayGrid is 0.
    EXPECT_EQ(lines[166], "166\tView/Show/Show Grid\tShow Grid\t-T\t");
    EXPECT_EQ(lines[276], "276\t@Machine/Tools/Change\tChange\t--\t");
    EXPECT_EQ(lines[1004], "1004\tMachine/Home\tHome\t--\t");

    const juce::File profile = Profile(dir, "p", "  <displayGrid>0</displayGrid>\n  <ignoreLimits>2</ignoreLimits>\n");
    // addLines appends, so without this the indexes below would still find the rows of the first
    // run.
    lines.clear();
    lines.addLines(juce::String::fromUTF8(Vtrun("commands --profile '" + profile.getFullPathName().toStdString() + "'", status).c_str()));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines[166], "166\tView/Show/Show Grid\tShow Grid\t--\t");
    EXPECT_EQ(lines[234], "234\tMachine/Options/Ignore Limits\tIgnore Limits\t-T\t");
}
