// Whole-file behaviour of the line reader through the developers' runner:
// golden/<case>.nc read by "vtrun parse" must print golden/<case>.expected.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cstdio>
#include <string>

namespace
{
std::string RunVtrun(const std::string& arguments, int& status)
{
    const std::string command = std::string(VT_BIN_DIR) + "/vtrun " + arguments + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (p != nullptr && (n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) out.append(buffer, n);
    status = p != nullptr ? pclose(p) : -1;
    return out;
}
}

TEST(VtRunParse, GoldenFiles)
{
    const juce::File vtrun(juce::String(VT_BIN_DIR) + "/vtrun");
    if (!vtrun.existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    const juce::File folder(juce::String(VT_TEST_DATA_DIR) + "/golden");
    for (const juce::File& nc : folder.findChildFiles(juce::File::findFiles, false, "*.nc"))
    {
        int status = 0;
        const std::string out = RunVtrun("parse '" + nc.getFullPathName().toStdString() + "'", status);
        const juce::String expected = nc.withFileExtension("expected").loadFileAsString();
        EXPECT_EQ(out, expected.toStdString()) << nc.getFileName();
        EXPECT_NE(status, -1);
    }
}

TEST(VtRunStore, CountsTheLinesOfAFile)
{
    const juce::File vtrun(juce::String(VT_BIN_DIR) + "/vtrun");
    if (!vtrun.existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    const juce::File nc(juce::String(VT_TEST_DATA_DIR) + "/golden/parse_errors.nc");
    int status = 0;
    const std::string out = RunVtrun("store '" + nc.getFullPathName().toStdString() + "'", status);
    EXPECT_EQ(out.rfind("lines=14 bytes=", 0), 0u) << out;
    EXPECT_EQ(status, 0);
}
