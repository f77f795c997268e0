#pragma once
// Programs the interpreter benchmarks read: the shared sample (when present;
// its folder is the CMake setting VT_SHARED_DATA_DIR) and a generated program of one million G1/G2 moves, written once per run to
// a temporary file.

#include <juce_core/juce_core.h>
#include <cstdio>
#include <string>

namespace InterpBench
{
inline std::string SamplePath()
{
    return std::string(VT_SHARED_DATA_DIR) + "/gcode/stellabee1.ngc";
}

inline bool SampleExists()
{
    return juce::File(juce::String::fromUTF8(SamplePath().c_str())).existsAsFile();
}

/// Path of the generated program (about 30 MB); made on first use, removed at exit.
inline const std::string& GeneratedPath()
{
    static juce::TemporaryFile file(".ngc");
    static const std::string path = [] {
        const std::string p = file.getFile().getFullPathName().toStdString();
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("G21 G90 G17\nF1200\n", f);
        for (int i = 0; i < 1000000 - 3; ++i)
        {
            const double x = (i % 2000) * 0.125, y = (i / 2000) * 0.25;
            if (i % 10 == 9) std::fprintf(f, "G2 X%.4f Y%.4f I0.0625 J0.0000\n", x, y);
            else std::fprintf(f, "G1 X%.4f Y%.4f Z-0.5000\n", x, y);
        }
        std::fputs("M30\n", f);
        std::fclose(f);
        return p;
    }();
    return path;
}
}
