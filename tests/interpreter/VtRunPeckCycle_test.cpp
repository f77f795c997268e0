// The peck drilling cycles on the machine ("vtrun run" on the recording
// controller): the tool reaches each peck depth once and the bottom once, in
// inches as in millimetres.
#include "VtRunGolden.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// The Z of every point the controller got, in order.
std::vector<double> ZTrace(const std::string& csv)
{
    std::vector<double> z;
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row);   // the header
    while (std::getline(rows, row))
    {
        long cycle = 0, slot = 0, line = 0;
        double x = 0, y = 0, zz = 0;
        if (std::sscanf(row.c_str(), "%ld,%ld,%ld,%lf,%lf,%lf", &cycle, &slot, &line, &x, &y, &zz) == 6) z.push_back(zz);
    }
    return z;
}

/// The depths at which Z turns from going down to going up (or ends going
/// down): each is a peck's depth.
std::vector<double> TurnsDown(const std::vector<double>& z)
{
    std::vector<double> turns;
    bool down = false;
    for (size_t i = 1; i < z.size(); ++i)
    {
        if (z[i] < z[i - 1] - 1e-9) down = true;
        else if (z[i] > z[i - 1] + 1e-9 && down)
        {
            turns.push_back(z[i - 1]);
            down = false;
        }
    }
    if (down) turns.push_back(z.back());
    return turns;
}

TEST(VtRunPeckCycle, EachPeckDepthIsReachedOnceInEveryUnit)
{
    struct Case { const char* name; const char* program; };
    const Case cases[] = {
        { "G73 in inches", "G20 G90\nG0 X2 Y2 Z0.5\nG99 G73 X2 Y2 Z-0.2 R0.1 Q0.06 F8\nM2\n" },
        { "G83 in inches", "G20 G90\nG0 X2 Y2 Z0.5\nG99 G83 X2 Y2 Z-0.2 R0.1 Q0.06 F8\nM2\n" },
        { "G73 in millimetres", "G21 G90\nG0 X50.8 Y50.8 Z12.7\nG99 G73 X50.8 Y50.8 Z-5.08 R2.54 Q1.524 F200\nM2\n" },
    };
    const double depths[] = { 1.016, -0.508, -2.032, -3.556, -5.08 };   // mm, from R 2.54
    for (const Case& c : cases)
    {
        VtRunGolden::Dir d;
        int status = 0;
        const std::string out = VtRunGolden::Run("run " + d.Write("p.nc", c.program) + " --controller record --points "
                                                 + d.Path("p.csv"), status);
        ASSERT_EQ(status, 0) << c.name << ": " << out;
        const std::vector<double> z = ZTrace(d.Read("p.csv"));
        ASSERT_FALSE(z.empty()) << c.name;
        const std::vector<double> turns = TurnsDown(z);
        ASSERT_EQ(turns.size(), std::size(depths)) << c.name << ": " << ::testing::PrintToString(turns);
        // The points are whole motor steps: 100 a millimetre by default.
        const double halfStep = 0.005 + 1e-9;
        for (size_t k = 0; k < turns.size(); ++k) EXPECT_NEAR(turns[k], depths[k], halfStep) << c.name << " peck " << k;
        // Out of the last hole at the R level.
        EXPECT_NEAR(z.back(), 2.54, halfStep) << c.name;
    }
}
}
