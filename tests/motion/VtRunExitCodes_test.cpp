// The developers' runner reports every failure as one: a program or file that
// cannot be read, a run that a stop ended early, an import that gave nothing,
// each with its reason and exit status 1, never a crash and never "ok".
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <unistd.h>
#include <juce_core/juce_core.h>
#include "../interpreter/VtRunGolden.h"

namespace {

struct Folder
{
    juce::TemporaryFile temp;
    juce::File dir = [this] { juce::File d = temp.getFile(); d.createDirectory(); return d; }();
    ~Folder() { dir.deleteRecursively(); }
};

TEST(VtRunExitCodes, FailuresSayWhyAndExitOne)
{
    Folder f;
    const std::string nul("G1 X1 F600\n\0G1 X2\n", 19);
    const std::string longLine = "G1 X1 F600\n(" + std::string(300000, 'x') + ")\nM2\n";
    std::string binary;
    for (int i = 0; i < 2048; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    const std::string move = "G21 G90\nG1 X50 F600\nM2\n";
    f.dir.getChildFile("folder.nc").createDirectory();
    // A settings file one mebibyte over the bound: refused with its reason.
    const juce::File big = f.dir.getChildFile("big");
    big.createDirectory();
    {
        juce::FileOutputStream out(big.getChildFile("Settings.settings"));
        out.writeText("<Settings></Settings>\n", false, false, "\n");
    }
    ASSERT_EQ(::truncate(big.getChildFile("Settings.settings").getFullPathName().toRawUTF8(), 17LL * 1024 * 1024), 0);
    const std::string bigProfile = " --controller record --profile " + VtRunGolden::Quoted(big);
    // A "%" after a comment ends the program: what follows is not run, and
    // the run says so before its report (it once said only "ok").
    const char* early = "(a comment)\n%\nG21 G90\nG1 X5 F600\nM2\n";
    const char* earlyNote = "The program ends at line 2; the 3 lines after it are not run: "
                            "a \"%\" ends the program unless it is the program's first line\\.\n";
    const struct Row
    {
        const char* name;       // file written with `text` (none when text is null)
        const char* text;
        std::string bytes;      // used when text is null and bytes are given
        std::string arguments;  // after the file
        const char* command;
        int status;
        std::string output;     // regular expression, stderr joined
    } rows[] = {
        { "nul.nc", nullptr, nul, " --controller record", "run", 1, "error: Line 2 holds a NUL byte\n" },
        { "long.nc", nullptr, longLine, " --controller record", "run", 1, "error: .+\n" },
        { "folder.nc", nullptr, "", " --controller record", "run", 1, "error: .+\n" },
        { "move.nc", nullptr, move, " --controller record --events estop@100", "run", 1,
          "points=[0-9]+ cycles=[0-9]+ motion_s=[0-9.]+ ended by estop@100\n" },
        { "move.nc", nullptr, move, " --controller record --events stop-hard@100", "run", 1,
          "points=[0-9]+ cycles=[0-9]+ motion_s=[0-9.]+ ended by stop-hard@100\n" },
        { "move.nc", nullptr, move, " --controller record --events estop@99999999", "run", 0,
          "points=[0-9]+ cycles=[0-9]+ motion_s=[0-9.]+ ok\n" },
        { "move.nc", nullptr, move, bigProfile, "run", 1,
          "vtrun run: .*big: the settings file cannot be read: it is 17,825,792 bytes \\(17\\.0 MB\\), more than the "
          "16,777,216 bytes \\(16\\.0 MB\\) a settings file may hold\n" },
        { "early.nc", early, "", " --controller record", "run", 0,
          std::string(earlyNote) + "points=[0-9]+ cycles=[0-9]+ motion_s=[0-9.]+ ok\n" },
        { "early.nc", early, "", "", "gcode", 0, std::string("(.*\n)*") + earlyNote + "ok\n" },
        { "empty.csv", "", "", "", "import", 1, "vtrun import: .*empty.csv: nothing was imported\n" },
        { "empty.dxf", "", "", "", "import", 1, "(.*\n)*vtrun import: .*empty.dxf: nothing was imported\n" },
        { "binary.dxf", nullptr, binary, "", "import", 1, "(.*\n)*vtrun import: .*binary.dxf: (nothing was imported|the import failed \\(state 6\\))\n" },
        { "binary.plt", nullptr, binary, "", "import", 1, "(.*\n)*vtrun import: .*binary.plt: (nothing was imported|the import failed \\(state 6\\))\n" },
        { "nul.csv", nullptr, std::string("1,2\n\0\n", 6), "", "import", 1,
          "vtrun import: .*nul.csv: The file can not be read: Line 2 holds a NUL byte\n"
          "vtrun import: .*nul.csv: the import failed \\(state 6\\)\n" },
        { "words.csv", "no,numbers\nat,all\n", "", "", "import", 1,
          "vtrun import: CSV line 1: no coordinates, skipped\nvtrun import: CSV line 2: no coordinates, skipped\n"
          "vtrun import: .*words.csv: nothing was imported\n" },
        { "folder.nc", nullptr, "", "", "import", 1, "vtrun import: .*folder.nc: (is a folder|no importer for this file type)\n" },
    };
    for (const Row& r : rows)
    {
        const juce::File file = f.dir.getChildFile(r.name);
        if (r.text != nullptr)
        {
            ASSERT_TRUE(file.replaceWithText(r.text));
        }
        else if (!r.bytes.empty())
        {
            ASSERT_TRUE(file.replaceWithData(r.bytes.data(), r.bytes.size()));
        }
        int status = -1;
        const std::string out = VtRunGolden::Run(std::string(r.command) + " " + VtRunGolden::Quoted(file) + r.arguments, status);
        const std::string what = std::string(r.command) + " " + r.name + r.arguments;
        EXPECT_EQ(status, r.status) << what << "\n" << out.substr(0, 400);
        EXPECT_TRUE(std::regex_match(out, std::regex(r.output))) << what << "\n" << out.substr(0, 400);
    }
}
}
