#!/usr/bin/env python3
"""Writes the one-million-line programs the interpreter and preview benchmarks
build in memory, as files, so that whole commands (vtrun gcode, vtrun preview)
can be timed on them and their output compared before and after a change.

    bench/make_program.py arc FILE      # as interp_arc_bench: G1 zigzag rows, a G2/G3 half circle every 50 lines
    bench/make_program.py preview FILE  # as preview_bench: G1 moves turning at every line, a G2 every 50 lines
    bench/make_program.py circles FILE  # as the interpreter read benchmark's file: G1 with Z, a G2 every 10 lines

Each takes an optional line count after FILE (default 1,000,000).
"""
import sys


def arc(out, lines):
    out.write("G21 G90 G17 G64\nG0 X0 Y0 Z0\nF1200\n")
    x = y = 0.0
    for i in range(lines - 4):
        if x > 200.0:
            x = 0.0
            y += 0.25
            out.write("G1 X0 Y%.4f\n" % y)
        elif i % 50 == 49:
            out.write("G%d X%.4f Y%.4f I0.5 J0\n" % (2 if i % 100 == 49 else 3, x + 1.0, y))
            x += 1.0
        else:
            x += 0.125
            out.write("G1 X%.4f Y%.4f\n" % (x, y + (i % 2) * 0.01))
    out.write("M30\n")


def preview(out, lines):
    out.write("G21 G90 G17 F1200\nG0 X0 Y0 Z1\nG1 Z-0.5\n")
    x = y = 0.0
    for i in range(3, lines - 1):
        if i % 50 == 0:
            out.write("G2 X%.4f Y%.4f I0.5 J0\n" % (x + 1.0, y))
            x += 1.0
            continue
        x += 0.1
        y += 0.05 if i % 2 == 0 else -0.03
        out.write("G1 X%.4f Y%.4f\n" % (x, y))
    out.write("M30\n")


def circles(out, lines):
    out.write("G21 G90 G17\nF1200\n")
    for i in range(lines - 3):
        x, y = (i % 2000) * 0.125, (i // 2000) * 0.25
        if i % 10 == 9:
            out.write("G2 X%.4f Y%.4f I0.0625 J0.0000\n" % (x, y))
        else:
            out.write("G1 X%.4f Y%.4f Z-0.5000\n" % (x, y))
    out.write("M30\n")


def main():
    kinds = {"arc": arc, "preview": preview, "circles": circles}
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in kinds:
        sys.stderr.write(__doc__)
        return 2
    lines = int(sys.argv[3]) if len(sys.argv) == 4 else 1000000
    with open(sys.argv[2], "w", newline="\n") as out:
        kinds[sys.argv[1]](out, lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
