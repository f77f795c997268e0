// The subroutine pre-scan of whole files through the developers' runner:
// golden_subs/<case>.nc read by "vtrun subs" must print golden_subs/<case>.expected.
#include "VtRunGolden.h"
#include <gtest/gtest.h>

TEST(VtRunSubs, GoldenFiles)
{
    if (!VtRunGolden::Vtrun().existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    const juce::File folder(juce::String(VT_TEST_DATA_DIR) + "/golden_subs");
    const juce::Array<juce::File> cases = folder.findChildFiles(juce::File::findFiles, false, "*.nc");
    EXPECT_FALSE(cases.isEmpty());
    for (const juce::File& nc : cases)
    {
        int status = 0;
        const std::string out = VtRunGolden::Run("subs " + VtRunGolden::Quoted(nc), status);
        EXPECT_EQ(out, VtRunGolden::Expected(nc)) << nc.getFileName();
        EXPECT_EQ(status, out.find("error: ") != std::string::npos ? 1 : 0) << nc.getFileName();
    }
}
