// Whole programs through "vtrun gcode": golden/<case>.nc must print
// golden/<case>.expected. Optional beside a case:
//   <case>.args     more arguments, put before the file ("--preview")
//   <case>.profile  a profile folder; the run gets a copy of it (--profile),
//                   and every file of the folder that the run changed in the
//                   copy is appended to the output as "file <name>:" and its
//                   text (files the run adds are not the case's concern);
//                   the copy's path in the output reads "<profile>".
//   <case>.warp     a height-map grid for the run (--warp)
#include "VtRunGolden.h"
#include "InterpTestSupport.h"
#include <gtest/gtest.h>

namespace
{
std::string ChangedFiles(const juce::File& original, const juce::File& copy)
{
    std::string out;
    juce::Array<juce::File> files = original.findChildFiles(juce::File::findFiles, false);
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFileName() < b.getFileName();
    });
    for (const juce::File& before : files)
    {
        const juce::File after = copy.getChildFile(before.getFileName());
        if (after.loadFileAsString() == before.loadFileAsString()) continue;
        out += "file " + before.getFileName().toStdString() + ":\n" + after.loadFileAsString().toStdString();
    }
    return out;
}

std::string RunCase(const juce::File& nc, int& status)
{
    std::string arguments = "gcode ";
    const juce::File args = nc.withFileExtension("args");
    if (args.existsAsFile()) arguments += args.loadFileAsString().trim().toStdString() + " ";
    const juce::File warp = nc.withFileExtension("warp");
    if (warp.existsAsFile()) arguments += "--warp " + VtRunGolden::Quoted(warp) + " ";
    const juce::File profile = nc.withFileExtension("profile");
    if (!profile.isDirectory()) return VtRunGolden::Run(arguments + VtRunGolden::Quoted(nc), status);

    InterpTest::TempDir temp;
    const juce::File copy = temp.File("profile");
    profile.copyDirectoryTo(copy);
    std::string out = VtRunGolden::Run(arguments + "--profile " + VtRunGolden::Quoted(copy) + " "
                                           + VtRunGolden::Quoted(nc), status);
    // Records that carry a path inside the profile (log files, programs) name
    // the copy, which lives in a new folder every time.
    const std::string where = copy.getFullPathName().toStdString();
    for (size_t at = out.find(where); at != std::string::npos; at = out.find(where, at))
        out.replace(at, where.size(), "<profile>");
    return out + ChangedFiles(profile, copy);
}
}

TEST(VtRunGcode, GoldenFiles)
{
    if (!VtRunGolden::Vtrun().existsAsFile()) GTEST_SKIP() << "vtrun is not built";
    for (const juce::File& nc : VtRunGolden::Cases(false))
    {
        int status = 0;
        const std::string out = RunCase(nc, status);
        EXPECT_EQ(out, VtRunGolden::Expected(nc)) << nc.getFileName();
        const bool failed = out.find("\nerror: ") != std::string::npos || out.rfind("error: ", 0) == 0;
        EXPECT_EQ(status, failed ? 1 : 0) << nc.getFileName();
    }
}
