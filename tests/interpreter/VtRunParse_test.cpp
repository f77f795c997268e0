// Whole-file behaviour of the line reader through the developers' runner:
// golden/parse_<case>.nc read by "vtrun parse" must print golden/parse_<case>.expected.
#include "VtRunGolden.h"
#include <gtest/gtest.h>

TEST(VtRunParse, GoldenFiles)
{
    if (!VtRunGolden::Vtrun().existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    for (const juce::File& nc : VtRunGolden::Cases(true))
    {
        int status = 0;
        const std::string out = VtRunGolden::Run("parse " + VtRunGolden::Quoted(nc), status);
        EXPECT_EQ(out, VtRunGolden::Expected(nc)) << nc.getFileName();
        // Any exit status but -1 passes, since Run gives -1 when vtrun could not be run; the
        // comparison of the output decides the rest.
        EXPECT_NE(status, -1);
    }
}

TEST(VtRunStore, CountsTheLinesOfAFile)
{
    if (!VtRunGolden::Vtrun().existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    const juce::File nc = VtRunGolden::Folder().getChildFile("parse_errors.nc");
    int status = 0;
    const std::string out = VtRunGolden::Run("store " + VtRunGolden::Quoted(nc), status);
    // Searching backwards from position 0 tests a prefix: 14 lines are required, while the byte
    // count may be anything. The file is also a golden parse case, so editing it can affect both
    // tests.
    EXPECT_EQ(out.rfind("lines=14 bytes=", 0), 0u) << out;
    EXPECT_EQ(status, 0);
}
