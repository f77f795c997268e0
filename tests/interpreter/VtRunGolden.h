#pragma once
// Golden files of the developers' runner: tests/interpreter/golden/<case>.nc
// run through a vtrun sub-command must print exactly <case>.expected. Cases
// named parse_* belong to "vtrun parse", every other case to "vtrun gcode".

#include "ProcessOutput.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace VtRunGolden
{
inline juce::File Vtrun() { return juce::File(juce::String(VT_BIN_DIR) + "/vtrun"); }
inline juce::File Folder() { return juce::File(juce::String(VT_TEST_DATA_DIR) + "/golden"); }

/// Runs vtrun with the arguments (stderr joined to stdout); `status` is the
/// exit status, -1 when it could not be run.
inline std::string Run(const std::string& arguments, int& status)
{
    return TestProcess::Output(Vtrun().getFullPathName().toStdString() + " " + arguments + " 2>&1", status);
}

inline std::string Quoted(const juce::File& f) { return "'" + f.getFullPathName().toStdString() + "'"; }

/// A temporary folder for one run's program and output files, removed with it.
struct Dir
{
    juce::TemporaryFile temp;
    juce::File dir = [this] { juce::File d = temp.getFile(); d.createDirectory(); return d; }();
    ~Dir() { dir.deleteRecursively(); }
    /// Writes the file and answers its quoted path.
    std::string Write(const std::string& name, const std::string& text)
    {
        dir.getChildFile(name).replaceWithText(text);
        return Quoted(dir.getChildFile(name));
    }
    std::string Path(const std::string& name) { return Quoted(dir.getChildFile(name)); }
    std::string Read(const std::string& name) { return dir.getChildFile(name).loadFileAsString().toStdString(); }
};

/// The cases of one sub-command, by name.
inline juce::Array<juce::File> Cases(bool parseCases)
{
    juce::Array<juce::File> cases;
    for (const juce::File& nc : Folder().findChildFiles(juce::File::findFiles, false, "*.nc"))
        if (nc.getFileName().startsWith("parse_") == parseCases) cases.add(nc);
    std::sort(cases.begin(), cases.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFileName() < b.getFileName();
    });
    return cases;
}

inline std::string Expected(const juce::File& nc)
{
    return nc.withFileExtension("expected").loadFileAsString().toStdString();
}
}
