// Every program the project owns, run through the engine on the recording
// controller ("vtrun run"), goes where its records ("vtrun gcode" of the same
// program, same profile) say: the point trace follows the path within the
// blend tolerance and ends where the records end (RunTraceCheck.h). A run
// that fails must fail with the records' own error.
//
// The programs: the samples, the public programs of the shared data folder
// (VT_SHARED_DATA_DIR, its post-style/ among them), and the golden and test
// programs of the interpreter, preview and import suites, and this suite's
// own (programs/: what post-processors write around offsets, tool changes
// and cycles); with VT_RUN_PROGRAMS_DIR set, the programs of that folder
// too (a machinist's own). Each runs with a
// profile of its own: blend tolerance 0.01 mm, 10000 steps per millimetre
// (so the steps do not round the trace), travel limits far beyond any
// program, and the tools the post-style programs call; a golden case's own
// profile folder is copied under it. The records and the run each get a
// fresh copy, as both may write the tables back at the program's end.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>
#include "../interpreter/VtRunGolden.h"
#include "RunTraceCheck.h"

namespace
{
constexpr double blendTolerance = 0.01;
// What the trace may lie off the path besides the blending: steps of
// 0.0001 mm, six printed decimals and the chords of the checker's arcs.
constexpr double slack = 0.001;

struct Program
{
    std::string name;       ///< the test's parameter name
    juce::File file;
    juce::File profile;     ///< the case's own profile folder, or none
    std::string leftOut;    ///< why the program is not run (empty: it is)
    std::string machineError;   ///< the error the run must end in, that the records cannot show
};

// Programs left out, by file name, with the reason. The first kind takes
// hours of motion on the virtual clock: the run would cost minutes of CI time
// and a trace of gigabytes (VT_RUN_LONG_PROGRAMS=1 runs them too). The others
// need what a headless run on the recording controller does not have.
struct LeftOut
{
    const char* file;
    const char* why;
    bool isLong;
};
const LeftOut leftOut[] = {
    { "stellabee1.ngc", "5.3 hours of motion on the virtual clock: 19 million points, a 2 GB trace and about 70 s of "
                        "CPU for the run alone", true },
    { "hpgl_pens.nc", "stops at M00 for the operator to change the pen; the headless run has no operator", false },
    { "writer_toolchange.nc", "stops at M00 for the operator to change the tool; the headless run has no operator", false },
    { "cycles_boring.nc", "G88 stops at the hole's bottom for the operator; the headless run has no operator", false },
    { "inputs_outputs.nc", "M59 waits for input 3, which the recording controller never sets", false },
    { "probe.nc", "probes: the recording controller has no probe input, so the run ends with \"Probe was expected to trip.\"",
      false },
    { "probe_preview.nc", "probes, as probe.nc", false },
    { "synchronised.nc", "the rigid tap (G33.1) reverses the spindle when it reaches its end point and follows it "
                         "back only after slowing to rest at the machine's deceleration, so it runs past that point "
                         "(2.5 mm here, at 600 rpm and a 1 mm pitch); the records show the turn at the point itself",
      false },
};

// Programs whose run ends in an error that records cannot hold, because it
// comes from the machine's limits: the trace up to it must still follow the
// records, and the run must end in that error and no other.
struct MachineError
{
    const char* file;
    const char* error;
};
const MachineError machineErrors[] = {
    // G33 follows the spindle at the programmed spindle speed, 24000 rpm by
    // default: 400 mm/s at a 1 mm pitch, beyond the 40 mm/s the machine may
    // move. The planner refuses the move before it starts.
    { "arc_preview.nc", "Synchronization failed." },
};

std::string ParamName(const std::string& prefix, const juce::File& f)
{
    std::string name = prefix + "_" + f.getFileName().toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

void Add(std::vector<Program>& out, const std::string& prefix, const juce::File& folder, const juce::String& pattern)
{
    juce::Array<juce::File> files = folder.findChildFiles(juce::File::findFiles, false, pattern);
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFileName() < b.getFileName();
    });
    const bool runLong = std::getenv("VT_RUN_LONG_PROGRAMS") != nullptr;
    for (const juce::File& f : files)
    {
        Program p{ ParamName(prefix, f), f, f.withFileExtension("profile"), {}, {} };
        if (!p.profile.isDirectory()) p.profile = juce::File();
        for (const LeftOut& l : leftOut)
            if (f.getFileName() == l.file && !(l.isLong && runLong)) p.leftOut = l.why;
        for (const MachineError& e : machineErrors)
            if (f.getFileName() == e.file) p.machineError = e.error;
        out.push_back(p);
    }
}

std::vector<Program> Programs()
{
    const juce::File tests = juce::File(VT_TEST_DATA_DIR).getParentDirectory();
    const juce::File shared = juce::File(VT_SHARED_DATA_DIR).getChildFile("gcode");
    std::vector<Program> programs;
    Add(programs, "samples", tests.getParentDirectory().getChildFile("resources/Samples"), "*.nc");
    Add(programs, "shared", shared, "*.ngc;*.nc;*.gcode");
    Add(programs, "post", shared.getChildFile("post-style"), "*.ngc;*.nc;*.gcode");
    Add(programs, "interp", tests.getChildFile("interpreter/golden"), "*.nc");
    Add(programs, "subs", tests.getChildFile("interpreter/golden_subs"), "*.nc");
    Add(programs, "preview", tests.getChildFile("preview/golden"), "*.nc");
    Add(programs, "import", tests.getChildFile("import/golden"), "*.nc");
    Add(programs, "csv", tests.getChildFile("import/csv"), "*.nc");
    Add(programs, "runs", tests.getChildFile("motion/programs"), "*.nc");
    // Programs kept outside the project (a machinist's own) run the same way.
    if (const char* extra = std::getenv("VT_RUN_PROGRAMS_DIR"))
        Add(programs, "extra", juce::File(juce::String(extra)), "*.ngc;*.nc;*.gcode;*.tap");
    return programs;
}

std::string Settings()
{
    std::string s;
    auto add = [&s](const std::string& key, const std::string& value) { s += "  <" + key + ">" + value + "</" + key + ">\n"; };
    for (int i = 0; i < 3; ++i) add("motionBlendTolerance" + std::to_string(i), "0.01");
    for (int i = 0; i < 9; ++i)
    {
        add("motorStepsPerUnit" + std::to_string(i), "10000");
        for (const char* side : { "Neg", "Pos" })
        {
            const std::string limit = std::string(side) == "Neg" ? "-900000" : "900000";
            add(std::string("motionLimit") + side + std::to_string(i), limit);
            add(std::string("motorLimit") + side + std::to_string(i), limit);
        }
    }
    return s;
}

/// A profile folder for one run: the case's own, with the test's settings.
juce::File MakeProfile(const juce::File& where, const juce::File& own)
{
    if (own != juce::File()) own.copyDirectoryTo(where);
    where.createDirectory();
    const juce::File settings = where.getChildFile("Settings.settings");
    juce::String text = settings.existsAsFile() ? settings.loadFileAsString()
                                                : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n</Settings>\n";
    text = text.replace("</Settings>", juce::String(Settings()) + "</Settings>");
    settings.replaceWithText(text);
    const juce::File tools = where.getChildFile("ToolTable.txt");
    if (!tools.existsAsFile())
        tools.replaceWithText("T1 D8.0 Z5.0\nT2 D6.0 Z12.0\nT3 D3.0 Z-4.0\n");
    return where;
}

class RunFollowsRecords : public ::testing::TestWithParam<Program>
{
};

void PrintTo(const Program& p, std::ostream* os)
{
    *os << p.file.getFullPathName().toStdString();
}

TEST_P(RunFollowsRecords, TheTraceFollowsTheRecordsAndEndsWhereTheyEnd)
{
    const Program& p = GetParam();
    if (!p.leftOut.empty()) GTEST_SKIP() << p.leftOut;
    if (!VtRunGolden::Vtrun().existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    VtRunGolden::Dir d;
    const std::string file = VtRunGolden::Quoted(p.file);
    const std::string forRecords = VtRunGolden::Quoted(MakeProfile(d.dir.getChildFile("records"), p.profile));
    const std::string forRun = VtRunGolden::Quoted(MakeProfile(d.dir.getChildFile("run"), p.profile));

    int status = 0;
    const std::string records = VtRunGolden::Run("gcode --profile " + forRecords + " " + file, status);
    const RunTraceCheck::Path path = RunTraceCheck::ParseRecords(records);
    ASSERT_TRUE(path.ended || !path.error.empty()) << records;
    // A stuck run is a failure, not a hung suite.
    std::string out = TestProcess::Output("timeout -k 5 300 " + VtRunGolden::Vtrun().getFullPathName().toStdString()
                                              + " run " + file + " --profile " + forRun + " --controller record --points "
                                              + d.Path("p.csv") + " 2>/dev/null",
                                          status);
    const bool runOk = out.find(" ok\n") != std::string::npos && status == 0;
    if (!p.machineError.empty())
    {
        ASSERT_EQ(out, "error: " + p.machineError + "\n");
    }
    else if (path.ended)
    {
        ASSERT_TRUE(runOk) << "the records end normally, the run does not: " << out;
    }
    // Each names its own profile folder in a message.
    const std::string run = d.dir.getChildFile("run").getFullPathName().toStdString();
    const std::string rec = d.dir.getChildFile("records").getFullPathName().toStdString();
    for (size_t at = out.find(run); at != std::string::npos; at = out.find(run, at)) out.replace(at, run.size(), rec);
    // Messages the program prints come before it; the error is the line that
    // begins with "error: " (its text may hold the same words, "Script error: ").
    size_t error = out.rfind("\nerror: ");
    error = error != std::string::npos ? error + 1 : (out.rfind("error: ", 0) == 0 ? 0 : std::string::npos);
    std::string runError = error == std::string::npos ? out : out.substr(error);
    // A program refused before it starts (the subroutine pre-scan) shows the
    // fixed "Error!" first, then the interpreter's reason.
    const std::string refused = "error: Error!\\n";
    if (runError.compare(0, refused.size(), refused) == 0) runError = "error: " + runError.substr(refused.size());
    if (!path.ended)
    {
        ASSERT_EQ(runError, "error: " + path.error + "\n")
            << "the records end in an error, the run did not end in it";
    }

    const std::vector<RunTraceCheck::Point> points = RunTraceCheck::ReadPoints(d.dir.getChildFile("p.csv").getFullPathName().toStdString());
    const double tolerance = std::max(blendTolerance, path.largestBlend) + slack;
    const RunTraceCheck::Result r = RunTraceCheck::Follow(points, path, tolerance, slack, runOk);
    EXPECT_TRUE(r.ok) << r.why << "\n(" << points.size() << " points, largest distance " << r.worst << " mm)";
}

std::string NameOf(const ::testing::TestParamInfo<Program>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Programs, RunFollowsRecords, ::testing::ValuesIn(Programs()), NameOf);
}
