// "vtrun run" of lines that hold a move beside a code after which the engine
// reads the machine's position back (tool length and work offsets, frames,
// exact stop, a modal restore, a dwell): the move runs, as the records say.
// The run used to drop it and report "ok".
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <string>
#include <vector>
#include "../interpreter/VtRunGolden.h"
#include "RunTraceCheck.h"

namespace
{
using VtRunGolden::Dir;

TEST(VtRunLineCodes, AMoveOnTheLineOfAnOffsetFrameOrDwellCodeRuns)
{
    if (!VtRunGolden::Vtrun().existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    const struct
    {
        const char* family;
        const char* program;
        double x, y, z;   ///< where the machine ends
    } rows[] = {
        { "G43 with the implied motion", "T1 M6\nG43 H1 Z10\nG0 X50\n", 50, 0, 20 },
        { "G43 beside G0", "T1 M6\nG0 G43 H1 Z10\nG0 X50\n", 50, 0, 20 },
        { "G43 after a work offset on the line", "T1 M6\nG10 L2 P2 X5\nG55 G43 H1 G0 X0 Z10\n", 5, 0, 20 },
        { "G49", "T1 M6\nG43 H1\nG49 Z10\n", 0, 0, 10 },
        { "G54", "G10 L2 P1 X1\nG54 G0 X3\n", 4, 0, 0 },
        { "G55", "G10 L2 P2 X5\nG55 G0 X0\n", 5, 0, 0 },
        { "G55 with a feed", "G10 L2 P2 X5\nG55 G1 X3 F500\n", 8, 0, 0 },
        { "G55 in G91", "G10 L2 P2 X5\nG55 G91 X3\n", 3, 0, 0 },
        { "G59", "G10 L2 P6 X2\nG59 G0 X3\n", 5, 0, 0 },
        { "G59.1", "G10 L2 P7 X2\nG59.1 G0 X3\n", 5, 0, 0 },
        { "G54.1 P1", "G10 L2 P7 X-2\nG54.1 P1 G0 X3\n", 1, 0, 0 },
        { "a post-processor's first move, then an arc",
          "G0 G90 G54 X5. Y5. S8000 M3\nG2 X15. Y5. I5. J0. F300\n", 15, 5, 0 },
        { "G52.1", "G52 X2\nG52.1 G0 X3\n", 3, 0, 0 },
        { "G50", "G51 P2\nG50 G0 X3\n", 3, 0, 0 },
        { "G69", "G68 R90\nG69 G0 X3\n", 3, 0, 0 },
        { "G9", "G9 G1 X3 F600\n", 3, 0, 0 },
        { "M72", "M70\nG10 L2 P2 X5\nG55\nM72 G0 X1\n", 1, 0, 0 },
        { "G4 beside a plunge", "#2=-1\nG1 Z#2 G4 P0.1 F300\nG1 X2\n", 2, 0, -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.family);
        Dir d;
        d.dir.getChildFile("prof").createDirectory();
        d.Write("prof/ToolTable.txt", "T1 D6 Z10\n");
        const std::string program = d.Write("p.nc", std::string("G21 G90\n") + row.program + "M2\n");
        int status = 0;
        const std::string records = VtRunGolden::Run("gcode --profile " + d.Path("prof") + " " + program, status);
        ASSERT_EQ(status, 0) << records;
        // The run starts from the same tables: G10 saved its own.
        d.dir.getChildFile("prof/CoordinateSystem.txt").deleteFile();
        const std::string out = VtRunGolden::Run("run " + program + " --profile " + d.Path("prof")
                                                 + " --controller record --points " + d.Path("p.csv"), status);
        ASSERT_EQ(status, 0) << out;
        const RunTraceCheck::Path path = RunTraceCheck::ParseRecords(records);
        EXPECT_NEAR(path.end.v[0], row.x, 1e-9);
        EXPECT_NEAR(path.end.v[1], row.y, 1e-9);
        EXPECT_NEAR(path.end.v[2], row.z, 1e-9);
        const auto points = RunTraceCheck::ReadPoints(d.dir.getChildFile("p.csv").getFullPathName().toStdString());
        ASSERT_FALSE(points.empty());
        EXPECT_NEAR(points.back().p.v[0], row.x, 1e-6);
        EXPECT_NEAR(points.back().p.v[1], row.y, 1e-6);
        EXPECT_NEAR(points.back().p.v[2], row.z, 1e-6);
        // With the default blend tolerance (1.5 mm) and steps (0.01 mm).
        const RunTraceCheck::Result r = RunTraceCheck::Follow(points, path, 1.5 + 0.01, 0.01, true);
        EXPECT_TRUE(r.ok) << r.why;
    }
}
}
