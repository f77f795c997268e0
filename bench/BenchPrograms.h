/*
 * Writes two synthetic G-code programs to a FILE the caller opens and closes: a header, short G1
 * moves broken up by half-circle arcs, then M30.
 */
#pragma once
#include <cstdio>

// The programs of bench/make_program.py (arc, preview), byte for byte.
inline void WriteArcProgram(FILE* f, int lines)
{
    std::fputs("G21 G90 G17 G64\nG0 X0 Y0 Z0\nF1200\n", f);
    double x = 0.0, y = 0.0;
    // Three header lines and M30 are the other 4, so `lines` is the exact total from 4 upwards.
    for (int i = 0; i < lines - 4; ++i)
    {
        if (x > 200.0)
        {
            x = 0.0;
            y += 0.25;
            std::fprintf(f, "G1 X0 Y%.4f\n", y);
        }
        else if (i % 50 == 49)
        {
            // The preceding i is even, so the arc starts exactly at y; i = 49 gives G2, 99 G3.
            std::fprintf(f, "G%d X%.4f Y%.4f I0.5 J0\n", i % 100 == 49 ? 2 : 3, x + 1.0, y);
            x += 1.0;
        }
        else
        {
            x += 0.125;
            std::fprintf(f, "G1 X%.4f Y%.4f\n", x, y + (i % 2) * 0.01);
        }
    }
    std::fputs("M30\n", f);
}

inline void WritePreviewProgram(FILE* f, int lines)
{
    std::fputs("G21 G90 G17 F1200\nG0 X0 Y0 Z1\nG1 Z-0.5\n", f);
    double x = 0.0, y = 0.0;
    for (int i = 3; i < lines - 1; ++i)
    {
        if (i % 50 == 0)
        {
            std::fprintf(f, "G2 X%.4f Y%.4f I0.5 J0\n", x + 1.0, y);
            x += 1.0;
            continue;
        }
        x += 0.1;
        // An even and an odd step together raise y by 0.02.
        y += i % 2 == 0 ? 0.05 : -0.03;
        std::fprintf(f, "G1 X%.4f Y%.4f\n", x, y);
    }
    std::fputs("M30\n", f);
}
