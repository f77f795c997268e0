// "vtrun run": the headless road from outside, as a developer or a checker
// uses it.
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <iterator>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <juce_core/juce_core.h>
#include "../interpreter/VtRunGolden.h"

namespace {

using VtRunGolden::Dir;

std::string LastLine(const std::string& text)
{
    std::string t = text;
    while (! t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') + 1);
}

TEST(VtRunRun, RecordsPointsAndCallsOfAProgramWithOptionalBlockLinesRunning)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG1 X10 F600\n/G1 Y2\nM3 S1200\nG4 P0.25\nM5\nM2\n");
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + program + " --controller record --points " + d.Path("p.csv")
                                             + " --calls " + d.Path("c.txt"), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::regex_match(out, std::regex("points=[0-9]+ cycles=[0-9]+ motion_s=[0-9]+\\.[0-9]{3} ok\n"))) << out;

    const std::string points = d.Read("p.csv");
    EXPECT_EQ(points.substr(0, points.find('\n')), "cycle,slot,line,X,Y,Z,A,B,C,U,V,W");
    EXPECT_NE(LastLine(points).find(",10.000000,2.000000,0.000000,"), std::string::npos)
        << "the line beginning with \"/\" ran: " << LastLine(points);

    const std::string calls = d.Read("c.txt");
    const size_t spindleOn = calls.find(" Spindle "), delay = calls.find(" Delay "),
                 spindleOff = calls.find(" Spindle ", spindleOn + 1);
    ASSERT_NE(spindleOn, std::string::npos) << calls;
    ASSERT_NE(delay, std::string::npos) << calls;
    EXPECT_LT(spindleOn, delay);
    EXPECT_LT(delay, spindleOff);
    EXPECT_NE(calls.find("seconds=0.250000"), std::string::npos) << calls;
    // The dwell holds the virtual clock for its cycles.
    long p = 0, c = 0;
    std::sscanf(out.c_str(), "points=%ld cycles=%ld", &p, &c);
    EXPECT_EQ(c - p, 250);
}

TEST(VtRunRun, EventsPauseAndStopTheRunAtTheirCycles)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG1 X10 F600\nM2\n");
    int status = 0;
    const std::string plain = VtRunGolden::Run("run " + program + " --controller record", status);
    const std::string paused = VtRunGolden::Run("run " + program + " --controller record --events pause@100,resume@200"
                                                " --points " + d.Path("paused.csv"), status);
    EXPECT_EQ(status, 0) << paused;
    EXPECT_NE(LastLine(d.Read("paused.csv")).find(",10.000000,0.000000,"), std::string::npos)
        << "the resumed run reaches its end";
    const std::string stopped = VtRunGolden::Run("run " + program + " --controller record --events stop-soft@100", status);
    EXPECT_EQ(status, 0) << stopped;
    long p0 = 0, c0 = 0, p1 = 0, c1 = 0, p2 = 0, c2 = 0;
    std::sscanf(plain.c_str(), "points=%ld cycles=%ld", &p0, &c0);
    std::sscanf(paused.c_str(), "points=%ld cycles=%ld", &p1, &c1);
    std::sscanf(stopped.c_str(), "points=%ld cycles=%ld", &p2, &c2);
    EXPECT_GT(c1, c0) << "the pause took time: " << paused;
    EXPECT_LT(p2, p0 / 2) << stopped;
}

TEST(VtRunRun, AnErrorIsTheAlertTextAndBadArgumentsAreAUsageError)
{
    Dir d;
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + d.Write("e.nc", "G1 X1 F600\nG1 X2 Q\nM2\n") + " --controller record", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.rfind("error: ", 0), 0u) << out;
    VtRunGolden::Run("run " + d.Write("p.nc", "M2\n") + " --events jump@3", status);
    EXPECT_EQ(status, 2);
    VtRunGolden::Run("run " + d.Path("p.nc") + " --controller plotter", status);
    EXPECT_EQ(status, 2) << "an unknown controller";
}

// A file cut short inside a loop is refused before the machine moves, with
// the line that opened the loop: it never runs as if it were whole.
TEST(VtRunRun, AnOWordBlockLeftOpenIsRefusedBeforeAnyMove)
{
    Dir d;
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + d.Write("o.nc", "G21 G90\no1 while [1]\nG1 X1 F600\nG1 X0\n")
                                             + " --controller record --points " + d.Path("o.csv"), status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("O-word 'while' '1' has no 'endwhile'"), std::string::npos) << out;
    EXPECT_NE(out.find("Line (2)"), std::string::npos) << out;
    const std::string points = d.Read("o.csv");
    EXPECT_EQ(points.find(",1.000000,"), std::string::npos) << points;
}

std::string WithoutCycles(const std::string& calls)
{
    return std::regex_replace(calls, std::regex("^cycle=[0-9]+ ", std::regex::multiline), "");
}

std::string WithoutCycleColumn(const std::string& points)
{
    return std::regex_replace(points, std::regex("^[0-9]+,", std::regex::multiline), "");
}

// The files of a run on the simulator are those of the recording controller
// but for the cycles, which are the simulator's consumed ones: a queued
// spindle start runs after the last point of the move before it and before
// the first of the move after it, and an End made while the spindle stop
// still waited is written after it.
TEST(VtRunRun, TheSimulatorWritesTheSameFilesInItsOwnCycles)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG1 X5 F600\nM3 S1200\nG1 Y2\nG4 P0.1\n(MSG,hi)\nM5\nM2\n");
    int status = 0;
    const std::string rec = VtRunGolden::Run("run " + program + " --controller record --points " + d.Path("r.csv")
                                             + " --calls " + d.Path("r.txt"), status);
    ASSERT_EQ(status, 0) << rec;
    const std::string sim = VtRunGolden::Run("run " + program + " --controller sim --points " + d.Path("s.csv")
                                             + " --calls " + d.Path("s.txt"), status);
    ASSERT_EQ(status, 0) << sim;

    const std::string points = d.Read("s.csv"), calls = d.Read("s.txt");
    EXPECT_EQ(WithoutCycleColumn(points), WithoutCycleColumn(d.Read("r.csv")));
    EXPECT_EQ(WithoutCycles(calls), WithoutCycles(d.Read("r.txt")));
    EXPECT_NE(LastLine(points).find(",5.000000,2.000000,0.000000,"), std::string::npos) << LastLine(points);

    long long lastOfMove1 = -1, firstOfMove3 = -1, previous = -1;
    std::istringstream rows(points);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row))
    {
        long long cycle = 0;
        int slot = 0, line = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lld,%d,%d", &cycle, &slot, &line), 3) << row;
        EXPECT_GT(cycle, previous) << "one point per cycle: " << row;
        previous = cycle;
        if (line == 1) lastOfMove1 = cycle;
        if (line == 3 && firstOfMove3 < 0) firstOfMove3 = cycle;
    }
    const std::smatch spindle = [&] {
        std::smatch m;
        std::regex_search(calls, m, std::regex("cycle=([0-9]+) Spindle slot=[0-9]+ line=2 direction=1"));
        return m;
    }();
    ASSERT_FALSE(spindle.empty()) << calls;
    const long long spindleCycle = std::stoll(spindle[1]);
    EXPECT_GT(spindleCycle, lastOfMove1) << calls;
    EXPECT_LT(spindleCycle, firstOfMove3) << calls;

    long long p = 0, c = 0;
    ASSERT_EQ(std::sscanf(LastLine(sim).c_str(), "points=%lld cycles=%lld", &p, &c), 2) << sim;
    EXPECT_LE(previous, c) << sim;
}

// A dwell waits for the controller to drain and then reads the position back.
// The machine stands where the last move left it, so the run goes on from
// there: one Begin for the whole run, and every point on the path.
TEST(VtRunRun, ADwellContinuesTheRunFromWhereTheMachineStands)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG1 X10 Y2 F600\nG4 P0.5\nG1 X20 F600\nM2\n");
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + program + " --controller record --points " + d.Path("r.csv")
                                             + " --calls " + d.Path("r.txt"), status);
    ASSERT_EQ(status, 0) << out;
    const std::string calls = d.Read("r.txt");
    const std::regex begin(" Begin ");
    const auto begins = std::distance(std::sregex_iterator(calls.begin(), calls.end(), begin), std::sregex_iterator());
    EXPECT_EQ(begins, 1) << calls;
    EXPECT_NE(calls.find(" Delay "), std::string::npos) << calls;

    std::istringstream rows(d.Read("r.csv"));
    std::string row;
    std::getline(rows, row);
    double px = 0, py = 0;
    int count = 0;
    while (std::getline(rows, row))
    {
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%*[^,],%*[^,],%*[^,],%lf,%lf", &x, &y), 2) << row;
        // On the path: along the first move's line, then along Y = 2.
        if (x <= 10.0) EXPECT_NEAR(y, x * 0.2, 0.011) << row;   // within a motor step
        else EXPECT_NEAR(y, 2.0, 1e-6) << row;
        EXPECT_LT(std::hypot(x - px, y - py), 0.1) << "a jump at " << row;
        px = x, py = y, ++count;
    }
    EXPECT_GT(count, 0);
    EXPECT_NEAR(px, 20.0, 1e-6);
}

// The simulator runs in real time: a program of about 0.4 s of motion takes
// at least that long.
TEST(VtRunRun, TheSimulatorIsPacedInRealTime)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG1 X4 F600\nM2\n");
    int status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const std::string out = VtRunGolden::Run("run " + program, status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(status, 0) << out;
    double motion = 0;
    std::sscanf(out.c_str(), "points=%*d cycles=%*d motion_s=%lf", &motion);
    EXPECT_GE(motion, 0.4) << out;
    EXPECT_GE(seconds, motion * 0.95) << out;
}

// A spindle warm-up dwell longer than the engine's bound for a controller
// without room: the simulator is busy by design, and the run ends normally.
TEST(VtRunRun, ADwellOfSixSecondsOnTheSimulatorEndsNormally)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG0 X0 Y0\nG4 P6\nG0 X20\nM30\n");
    ASSERT_TRUE(d.dir.getChildFile("profile").createDirectory());
    int status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const std::string out = VtRunGolden::Run("run " + program + " --controller sim --profile " + d.Path("profile"), status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::regex_match(LastLine(out), std::regex("points=\\d+ cycles=\\d+ motion_s=[0-9.]+ ok"))) << out;
    EXPECT_GE(seconds, 6.0) << out;
}

} // namespace

namespace {

// Resuming from a pause plans again from the start of the planner's window,
// several records back: those records must still be held (a sanitizer build
// catches a read of a released one).
TEST(VtRunRun, APauseAmongSeveralRecordsResumesOnRecordsStillHeld)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG0 X10 Y5\nG1 X20 F600\nM3 S12000\nG4 P0.2\nG1 Y15\nM5\n"
                                                "(MSG, hello)\nM30\n");
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + program + " --controller record --events pause@1000,resume@1500"
                                             " --points " + d.Path("p.csv"), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(LastLine(d.Read("p.csv")).find(",20.000000,15.000000,"), std::string::npos) << LastLine(d.Read("p.csv"));
}

} // namespace

namespace {

double MaxColumn(const std::string& csv, int column)
{
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    double best = -1e300;
    while (std::getline(in, line))
    {
        std::istringstream row(line);
        std::string cell;
        for (int c = 0; c <= column && std::getline(row, cell, ','); ++c) {}
        best = std::max(best, std::stod(cell));
    }
    return best;
}

// Jogging scripted after the program: a jog towards the active X limit (200
// by default) brakes and comes to rest on it, a released jog stops, and a
// step moves exactly its distance.
TEST(VtRunRun, JogEventsAfterTheProgramBrakeAtTheLimitAndStepExactly)
{
    Dir d;
    const std::string program = d.Write("e.nc", "G21 G90\nM2\n");
    int status = 0;
    std::string out = VtRunGolden::Run("run " + program + " --controller record --points " + d.Path("a.csv")
                                       + " --events jog-start=X+@5", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(LastLine(d.Read("a.csv")).find(",200.000000,0.000000,"), std::string::npos) << LastLine(d.Read("a.csv"));
    EXPECT_LE(MaxColumn(d.Read("a.csv"), 3), 200.0);

    out = VtRunGolden::Run("run " + program + " --controller record --points " + d.Path("b.csv")
                           + " --events jog-start=x+@5,jog-stop@500,jog-step=Y-2.5@3000", status);
    EXPECT_EQ(status, 0) << out;
    const std::string last = LastLine(d.Read("b.csv"));
    double x = 0, y = 0;
    std::sscanf(last.c_str(), "%*d,%*d,%*d,%lf,%lf", &x, &y);
    EXPECT_GT(x, 0.0) << last;
    EXPECT_LT(x, 20.0) << "released well before the limit: " << last;
    EXPECT_EQ(y, -2.5) << last;

    for (const char* bad : { "jog-start=Q+@3", "jog-start=X@3", "jog-step=X+@3", "jog-step=X+0@3", "jog-stop=X+@3" })
    {
        VtRunGolden::Run("run " + program + " --events " + bad, status);
        EXPECT_EQ(status, 2) << bad;
    }
}

} // namespace

namespace {

// A rigid tap run from outside: the recording controller's spindle ramps, the
// engine reverses it at depth and again at the top (immediate spindle
// commands), the tap overruns the depth by what the spindle turns while it
// slows down, and the tool comes back to the start height before going on.
TEST(VtRunRun, ARigidTapFollowsTheRecordingControllersSpindleAndReturnsToItsStart)
{
    Dir d;
    d.dir.getChildFile("enc").createDirectory();
    // The spindle speed read from the encoder: the actual, ramping speed.
    d.Write("enc/Settings.settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n"
                                     "  <displaySpindleRPM>2</displaySpindleRPM>\n"
                                     "  <motionMaxAcceleration>500</motionMaxAcceleration>\n"
                                     "  <motionMaxDeceleration>500</motionMaxDeceleration>\n"
                                     "  <motorMaxAcceleration2>500</motorMaxAcceleration2>\n"
                                     "  <motorMaxDeceleration2>500</motorMaxDeceleration2>\n</Settings>\n");
    const std::string program = d.Write("p.nc", "G21 G90\nG0 X5\nM3 S600\nG33.1 Z-5 K1\nG0 X7\nM2\n");
    // Plain, and paused half-way down: the pause stops the spindle and the
    // tap with it; after the resume the tap waits until the operator starts
    // the spindle again, then goes on as before.
    for (const std::string events : { "", " --events pause@1200,resume@1400,spindle=600@1500" })
    {
        SCOPED_TRACE(events);
        int status = 0;
        const std::string out = VtRunGolden::Run("run " + program + " --profile " + d.Path("enc")
                                                 + " --controller record --points " + d.Path("p.csv")
                                                 + " --calls " + d.Path("c.txt") + events, status);
        ASSERT_EQ(status, 0) << out;
        const std::string calls = d.Read("c.txt");
        int reversals = 0, stops = 0;
        for (size_t at = calls.find("SpindleCmd"); at != std::string::npos; at = calls.find("SpindleCmd", at + 1))
        {
            const std::string call = calls.substr(at, calls.find('\n', at) - at);
            reversals += call.find("command=2") != std::string::npos;
            stops += call.find("command=1") != std::string::npos;
        }
        EXPECT_EQ(reversals, 2) << calls;
        EXPECT_EQ(stops, events.empty() ? 0 : 1) << calls;

        std::istringstream rows(d.Read("p.csv"));
        std::string row;
        std::getline(rows, row);
        double deepest = 0, top = -1e9, zAtX7 = 1;
        bool down = false;
        while (std::getline(rows, row))
        {
            double x = 0, z = 0;
            long cycle = 0;
            int slot = 0, line = 0;
            std::sscanf(row.c_str(), "%ld,%d,%d,%lf,%*f,%lf", &cycle, &slot, &line, &x, &z);
            deepest = std::min(deepest, z);
            down = down || z < -1;
            if (down && x == 5.0) top = std::max(top, z);
            if (x == 7.0) zAtX7 = z;
        }
        // 600 rpm ramps to 0 at 10 rpm/ms: 0.3 revolutions of 1 mm each way.
        EXPECT_NEAR(deepest, -5.3, 0.05);
        EXPECT_NEAR(top, 0.3, 0.05);
        EXPECT_EQ(zAtX7, 0.0);
    }
}

// "vtrun run" of `program` with the profile `profile` on the recording
// controller, bounded: what the callers guard against is a run that never ends.
std::string RunWithinAMinute(const std::string& program, const std::string& profile, int& status)
{
    return TestProcess::Output("timeout 60 " + VtRunGolden::Quoted(VtRunGolden::Vtrun()) + " run " + program
                                   + " --profile " + profile + " --controller record 2>&1",
                               status);
}

// A FIFO where the program's log file goes held the run for ever (opening it
// waits for a reader). The run now ends there, naming the file and why.
TEST(VtRunRun, AFifoAsTheProgramsLogFileEndsTheRunNamingIt)
{
    Dir d;
    const juce::File logs = d.dir.getChildFile("prof/Logs");
    ASSERT_TRUE(logs.createDirectory());
    d.Write("prof/Settings.settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings></Settings>\n");
    const juce::File fifo = logs.getChildFile("f.txt");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    for (const char* open : { "(logopen,f.txt)", "(logappend,f.txt)" })
    {
        const std::string program = d.Write("p.nc", "G1 X1 F600\n" + std::string(open) + "\n(log,x)\nG1 X2\nM2\n");
        int status = 0;
        const std::string out = RunWithinAMinute(program, d.Path("prof"), status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(out, "error: Line 2: the file " + fifo.getFullPathName().toStdString()
                           + " cannot be opened: a FIFO, not a regular file.\n") << open;
        EXPECT_TRUE(fifo.exists());
    }
}

// A log file that stops taking lines (a full disk, here a size limit on the
// run's own process) is closed and named once; the motion runs to its end.
TEST(VtRunRun, ALogFileThatCannotBeWrittenIsNamedAndTheRunGoesOn)
{
    Dir d;
    ASSERT_TRUE(d.dir.getChildFile("prof/Logs").createDirectory());
    d.Write("prof/Settings.settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings></Settings>\n");
    std::string text = "(logopen,big.txt)\n";
    for (int i = 0; i < 300; ++i) text += "(log,line " + std::to_string(i) + " of a log that outgrows its limit)\n";
    text += "G1 X1 F600\nM2\n";
    const std::string program = d.Write("p.nc", text);
    int status = 0;
    // 8 blocks of 512 or 1024 bytes, as the shell counts them; a write past
    // them fails instead of ending the process.
    const std::string out = TestProcess::Output("trap '' XFSZ; ulimit -f 8; timeout 60 "
                                                    + VtRunGolden::Quoted(VtRunGolden::Vtrun()) + " run " + program
                                                    + " --profile " + d.Path("prof") + " --controller record 2>&1",
                                                status);
    EXPECT_EQ(status, 0) << out;
    const juce::File log = d.dir.getChildFile("prof/Logs/big.txt");
    const std::string named = "The file " + log.getFullPathName().toStdString() + " could not be written (File too large)";
    ASSERT_NE(out.find(named), std::string::npos) << out;
    // Once as a log line and once as the status text: no further line is tried.
    size_t count = 0;
    for (size_t at = out.find(named); at != std::string::npos; at = out.find(named, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << out;
    EXPECT_NE(out.find(" ok\n"), std::string::npos) << out;
    EXPECT_LE(log.getSize(), 8 * 1024);
}

// An M-code script that is a FIFO was passed over: M6 ran without the user's
// tool change, M100 was an unknown code. The line fails, naming the file.
TEST(VtRunRun, AFifoAsAnMCodeScriptFailsItsLineNamingIt)
{
    Dir d;
    const juce::File scripts = d.dir.getChildFile("prof/Scripts");
    ASSERT_TRUE(scripts.createDirectory());
    d.Write("prof/Settings.settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings></Settings>\n");
    for (const char* code : { "M6", "M100" })
    {
        const juce::File fifo = scripts.getChildFile(juce::String(code) + ".gcode");
        ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
        const std::string program = d.Write("p.nc", "G1 X1 F600\n" + std::string(code) + " T1\nM2\n");
        int status = 0;
        const std::string out = RunWithinAMinute(program, d.Path("prof"), status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(out.rfind("error: Unable to open file '" + fifo.getFullPathName().toStdString()
                                + "' (a FIFO, not a regular file)", 0), 0u) << out;
    }
}
}

namespace {

struct DwellRun
{
    long dwellAt = -1;   ///< the cycle the dwell was handed to the controller
    long moveAt = -1;    ///< the first cycle of a point of the move after the dwell (line 3)
    long endX = 0;       ///< the last point's X, in micrometres
};

// Runs "G1 X2, G4 P6, G1 X4" on `controller` with `events`; the cycles of the
// dwell and of the first point of the move after it.
DwellRun RunSixSecondDwell(Dir& d, const std::string& controller, const std::string& events)
{
    const std::string program = d.Write("dwell.nc", "G21 G90\nG1 X2 F600\nG4 P6\nG1 X4\nM30\n");
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + program + " --controller " + controller + " --points "
                                                 + d.Path("r.csv") + " --calls " + d.Path("r.txt")
                                                 + (events.empty() ? "" : " --events " + events),
                                             status);
    EXPECT_EQ(status, 0) << out;
    DwellRun r;
    std::istringstream calls(d.Read("r.txt"));
    for (std::string row; std::getline(calls, row);)
        if (row.find(" Delay ") != std::string::npos) std::sscanf(row.c_str(), "cycle=%ld", &r.dwellAt);
    std::istringstream rows(d.Read("r.csv"));
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row))
    {
        long cycle = 0, line = 0;
        double x = 0;
        if (std::sscanf(row.c_str(), "%ld,%*[^,],%ld,%lf", &cycle, &line, &x) != 3) continue;
        if (line == 3 && r.moveAt < 0) r.moveAt = cycle;
        r.endX = std::lround(x * 1000);
    }
    return r;
}

// The controller times a dwell itself, so a hold that comes during it does
// not stop its time: a resume before its end lets the next move start when
// the dwell ends, a hold that outlasts it lets the next move start at the
// resume. Either way the tool stood the whole dwell. A cycle is 1 ms.
TEST(VtRunRun, AHoldInADwellLetsItsTimeRunOnAndTheRunGoesOnAfterTheResume)
{
    // The simulator's clock counts the cycles it has caught up with: on a
    // loaded machine it may fall a little behind the time it dwells, so its
    // bounds are looser. A hold that held the dwell would make the move come
    // 4.7 s after the resume in the first case.
    struct Case { const char* controller; long pauseAfter, resumeAfter, dwellMin, resumeToMoveMin, resumeToMoveMax; };
    const Case cases[] = {
        // Pause 1.3 s into a 6 s dwell, held 4.3 s: 0.4 s of it remain.
        { "record", 1300, 5600, 6000, 399, 402 },
        { "record", 1300, 9000, 6000, 0, 2 },
        { "sim", 1300, 5600, 5700, 150, 1000 },
        { "sim", 1300, 9000, 5700, 0, 300 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.controller) + " resume " + std::to_string(k.resumeAfter) + " ms into the dwell");
        Dir d;
        const DwellRun plain = RunSixSecondDwell(d, k.controller, "");
        ASSERT_GT(plain.dwellAt, 0);
        const long pause = plain.dwellAt + k.pauseAfter, resume = plain.dwellAt + k.resumeAfter;
        const DwellRun held = RunSixSecondDwell(d, k.controller, "pause@" + std::to_string(pause) + ",resume@"
                                                                      + std::to_string(resume));
        ASSERT_GT(held.dwellAt, 0);
        ASSERT_GT(held.moveAt, 0);
        EXPECT_GE(held.moveAt - held.dwellAt, k.dwellMin) << "the tool did not stand the whole dwell";
        EXPECT_GE(held.moveAt - resume, k.resumeToMoveMin) << "moved before the dwell's end or the resume";
        EXPECT_LE(held.moveAt - resume, k.resumeToMoveMax) << "the hold held the dwell, or the resume came late";
        EXPECT_EQ(held.endX, 4000) << "the run did not reach its end";
    }
}

// A pause that no later event resumes held vtrun for ever: it ends with an
// error, and honestly so.
TEST(VtRunRun, AHoldThatNoEventResumesEndsTheRunWithAnError)
{
    Dir d;
    const std::string program = d.Write("p.nc", "G21 G90\nG1 X2 F600\nG4 P6\nG1 X4\nM30\n");
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + program + " --controller record --events pause@1000", status);
    EXPECT_NE(status, 0) << out;
    EXPECT_EQ(LastLine(out), "error: The run is held by a pause that no event resumes.") << out;
}

}
