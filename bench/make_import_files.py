#!/usr/bin/env python3
"""Writes the drawings the import is timed on as whole commands.

  make_import_files.py dxf N FILE     N lines, circles and arcs scattered over a
                                      1 m square, laid out as CAD programs of
                                      today write them (handles, subclass
                                      markers): about 125 bytes an entity,
                                      12 MB for 100,000.
  make_import_files.py gerber FILE    the board of gerber_bench: a 100 x 100
                                      grid of pads, each joined to its
                                      right-hand neighbour by a track, and a
                                      copper region (20,000 flashes and tracks).
  make_import_files.py closepads N ROW FILE
                                      N round pads of 0.1 mm at 0.3 mm pitch,
                                      ROW to a row (as many rows as pads in a
                                      row: a BGA field), as gerber_bench's
                                      BM_GerberClosePads imports them.

The same seed gives the same file on every run.
"""
import random
import sys

HEADER = """  0
SECTION
  2
HEADER
  9
$ACADVER
  1
AC1027
  9
$INSUNITS
 70
4
  0
ENDSEC
  0
SECTION
  2
TABLES
  0
TABLE
  2
LAYER
 70
3
  0
LAYER
  2
0
 70
0
 62
7
  6
CONTINUOUS
  0
LAYER
  2
Cut1
 70
0
 62
1
  6
CONTINUOUS
  0
LAYER
  2
Cut2
 70
0
 62
3
  6
CONTINUOUS
  0
ENDTAB
  0
ENDSEC
  0
SECTION
  2
ENTITIES
"""


def dxf(count, path):
    rng = random.Random(12345)
    layers = ("0", "Cut1", "Cut2")
    out = [HEADER]
    handle = 0x100
    for k in range(count):
        x, y = rng.uniform(0, 1000), rng.uniform(0, 1000)
        n = lambda v: repr(round(v, 5))
        layer = layers[k % 3]
        common = "  5\n%X\n100\nAcDbEntity\n  8\n%s\n" % (handle, layer)
        handle += 1
        kind = k % 10
        if kind < 4:
            out.append("  0\nLINE\n%s100\nAcDbLine\n 10\n%s\n 20\n%s\n 30\n0.0\n 11\n%s\n 21\n%s\n 31\n0.0\n"
                       % (common, n(x), n(y), n(x + rng.uniform(-10, 10)), n(y + rng.uniform(-10, 10))))
        elif kind < 7:
            out.append("  0\nARC\n%s100\nAcDbCircle\n 10\n%s\n 20\n%s\n 30\n0.0\n 40\n%s\n100\nAcDbArc\n 50\n%s\n 51\n%s\n"
                       % (common, n(x), n(y), n(rng.uniform(0.5, 8)), n(rng.uniform(0, 360)), n(rng.uniform(0, 360))))
        else:
            out.append("  0\nCIRCLE\n%s100\nAcDbCircle\n 10\n%s\n 20\n%s\n 30\n0.0\n 40\n%s\n"
                       % (common, n(x), n(y), n(rng.uniform(0.5, 8))))
    out.append("  0\nENDSEC\n  0\nEOF\n")
    with open(path, "w", newline="\n") as f:
        f.write("".join(out))


def gerber(path):
    t = ["G04 generated board*\n%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,1.6X0.8*%\n%ADD11R,1.5X1.5*%\n%ADD12O,2X1.2*%\n"
         "%ADD13C,0.3*%\n"]
    pitch = 2540000
    for row in range(100):
        for col in range(100):
            t.append("D1%d*X%dY%dD03*\n" % (col % 3, col * pitch, row * pitch))
    for row in range(100):
        for col in range(100):
            x, y = col * pitch, row * pitch
            t.append("D13*X%dY%dD02*X%dY%dD01*\n" % (x, y, x + pitch, y + (pitch // 2 if col % 2 else 0)))
    t.append("G36*X-5000000Y-5000000D02*X-2000000Y-5000000D01*Y-2000000D01*X-5000000D01*Y-5000000D01*G37*\nM02*\n")
    with open(path, "w", newline="\n") as f:
        f.write("".join(t))


def closepads(count, per_row, path):
    t = ["%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n"]
    for k in range(count):
        t.append("X%dY%dD03*\n" % ((k % per_row) * 300000, (k // per_row) * 300000))
    t.append("M02*\n")
    with open(path, "w", newline="\n") as f:
        f.write("".join(t))


def main(argv):
    if len(argv) == 4 and argv[1] == "dxf":
        dxf(int(argv[2]), argv[3])
    elif len(argv) == 3 and argv[1] == "gerber":
        gerber(argv[2])
    elif len(argv) == 5 and argv[1] == "closepads":
        closepads(int(argv[2]), int(argv[3]), argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
