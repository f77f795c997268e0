// "vtrun run" of a rigid tap (G33.1) on the recording controller: a tap whose
// spindle never turns waits a bounded time on the controller's clock and then
// ends the run with the reason and the line; a tap right after M3 runs.
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <juce_core/juce_core.h>
#include "../interpreter/VtRunGolden.h"

namespace
{
using VtRunGolden::Dir;

struct Trace
{
    double deepest = 0, lastX = 0, lastZ = 0;
    long lastCycle = 0, standing = 0;   ///< points at the last point's place, it included
};

Trace ReadTrace(const std::string& csv)
{
    Trace t;
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row);   // cycle,slot,line,X,Y,Z,...
    while (std::getline(rows, row))
    {
        long cycle = 0;
        int slot = 0, line = 0;
        double x = 0, z = 0;
        if (std::sscanf(row.c_str(), "%ld,%d,%d,%lf,%*f,%lf", &cycle, &slot, &line, &x, &z) != 5) continue;
        t.standing = (x == t.lastX && z == t.lastZ) ? t.standing + 1 : 1;
        t.deepest = std::min(t.deepest, z);
        t.lastX = x;
        t.lastZ = z;
        t.lastCycle = cycle;
    }
    return t;
}

struct TapCase
{
    const char* name;
    const char* settings;   ///< extra settings lines; empty for the defaults
    const char* program;
    int status;
    const char* out;        ///< what the output begins with
    double standingSeconds; ///< for a failed tap: how long it stood at the hole
};

// The bound is 5 s and the spindle start time of the settings; the recording
// controller's clock counts it in cycles of 1 ms. The tap after M3 follows
// the commanded spindle (the default) and the encoder's ramping one.
TEST(VtRunRigidTap, ATapWaitsABoundedTimeForItsSpindle)
{
    const TapCase cases[] = {
        { "no M3", "", "G21 G90\nS100\nG33.1 Z-2 K1\nM2\n", 1,
          "error: Synchronization failed. The rigid tap (G33.1) of program line 3 waited 5.0 s without moving: "
          "the spindle is not turning. Start the spindle (M3 or M4) before the tap.\n",
          5.0 },
        { "no M3, a spindle start time of 2 s", "<ioOutputSpindleTimeStart>2</ioOutputSpindleTimeStart>",
          "G21 G90\nG0 X5\nS100\nG33.1 Z-2 K1\nM2\n", 1,
          "error: Synchronization failed. The rigid tap (G33.1) of program line 4 waited 7.0 s without moving: "
          "the spindle is not turning.",
          7.0 },
        { "spindle stopped by M5 before the tap", "", "G21 G90\nM3 S600\nM5\nG33.1 Z-2 K1\nM2\n", 1,
          "error: Synchronization failed. The rigid tap (G33.1) of program line 4 waited", 5.0 },
        { "right after M3", "", "G21 G90\nM3 S600\nG33.1 Z-2 K1\nG0 X7\nM2\n", 0, "points=", 0 },
        { "right after M3, the encoder's speed", "<displaySpindleRPM>2</displaySpindleRPM>",
          "G21 G90\nM3 S600\nG33.1 Z-2 K1\nG0 X7\nM2\n", 0, "points=", 0 },
    };
    for (const TapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dir d;
        d.dir.getChildFile("prof").createDirectory();
        d.Write("prof/Settings.settings", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n") + c.settings
                                              + "\n</Settings>\n");
        int status = -1;
        const std::string out = VtRunGolden::Run("run " + d.Write("p.nc", c.program) + " --profile " + d.Path("prof")
                                                     + " --controller record --points " + d.Path("p.csv"),
                                                 status);
        EXPECT_EQ(status, c.status) << out;
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        const Trace t = ReadTrace(d.Read("p.csv"));
        if (c.status == 0)
        {
            EXPECT_LE(t.deepest, -2.0) << "the tap did not reach its depth";
            EXPECT_EQ(t.lastX, 7.0);
            EXPECT_EQ(t.lastZ, 0.0);
            continue;
        }
        EXPECT_EQ(t.deepest, 0.0) << "the tap moved without its spindle";
        // The points of a rapid's last few cycles print as its end too.
        EXPECT_NEAR(double(t.standing), c.standingSeconds * 1000.0, 30.0) << "points standing at the hole";
    }
}
}

namespace
{
// A rigid tap stopped by a travel limit says which axis, which side and which
// program line, as other moves do: a tap whose depth lies past Z's negative
// limit (-10) never starts; one whose overrun while the spindle reverses
// would pass it is braked to rest on it.
TEST(VtRunRigidTap, ALimitNamesTheAxisSideAndLineOfTheTap)
{
    const struct
    {
        const char* name;
        const char* program;
        double deepest;
    } cases[] = {
        { "depth past the limit", "G21 G90\nG0 X5\nM3 S600\nG33.1 Z-12 K1\nM2\n", 0.0 },
        { "overrun reaching the limit", "G21 G90\nG0 X5\nM3 S600\nG33.1 Z-9.9 K1\nM2\n", -10.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dir d;
        d.dir.getChildFile("enc").createDirectory();
        // The encoder's speed: the spindle slows to reverse, 0.3 mm at 600 rpm.
        d.Write("enc/Settings.settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n"
                                         "  <displaySpindleRPM>2</displaySpindleRPM>\n</Settings>\n");
        int status = -1;
        const std::string out = VtRunGolden::Run("run " + d.Write("p.nc", c.program) + " --profile " + d.Path("enc")
                                                     + " --controller record --points " + d.Path("p.csv"),
                                                 status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(out, "error: Machine limit reached. Axis Z, negative limit. Program line 4.\n");
        const Trace t = ReadTrace(d.Read("p.csv"));
        EXPECT_NEAR(t.deepest, c.deepest, 1e-6);
        EXPECT_NEAR(t.lastZ, c.deepest, 1e-6);
    }
}
}
