#pragma once
// Shared by the Gerber and drill tests: a conversion in memory with given
// options, and the geometry of the generated paths.
#include "ImportTestSupport.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/gerber/Gerber2GCode.h"
#include "import/gerber/GerberPolygons.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace GerberTest
{
using Lines = std::vector<std::string>;

/// Options with every pass off but isolation (tool 0.2, one pass).
inline ImportGerberOptions Options()
{
    ImportGerberOptions o;
    o.FileName = "board.gbr";
    return o;
}

inline Lines Convert(const std::string& text, const ImportGerberOptions& o = Options())
{
    ImportTest::DefaultSettings();
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    g.ConvertText(o, text.data(), text.size());
    return out.lines;
}

/// A drill file as the import command takes it: the format detected first,
/// then the import with what was found.
inline Lines DetectAndImportDrill(const std::string& text)
{
    ImportTest::DefaultSettings();
    NCDrill2GCode detect;
    detect.SetDetectOnly(true);
    detect.ConvertText("board.drl", text.data(), text.size(), nullptr);
    ImportNCDrillOptions o;
    o.FileName = "board.drl";
    o.Metric = detect.IsMetric();
    o.KeepLeadingZeros = detect.GetKeepLeadingZeros();
    o.KeepTrailingZeros = detect.GetKeepTrailingZeros();
    o.IntegerDigits = detect.GetIntegerDigits();
    o.DecimalDigits = detect.GetDecimalDigits();
    NCDrill2GCode import(o);
    StringLinesSink out;
    import.ConvertText("board.drl", text.data(), text.size(), &out);
    return out.lines;
}

/// The lines that begin with `prefix`.
inline Lines Starting(const Lines& lines, const char* prefix)
{
    Lines found;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) found.push_back(l);
    return found;
}


/// Distance of (x, y) from (cx, cy).
inline double Radius(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

/// A round pad's outline at (x, y) in the library's orientation, one set.
inline ClipperLib::Paths Circle(double x, double y, double diameter)
{
    GerberPointList points;
    GerberAperture::AddCircle(points, diameter, GerberAperture::Side::Around, 0, x, y);
    ClipperLib::Paths set(1);
    EXPECT_TRUE(GerberPolygons::ToPath(points, 0, 0, set[0]));
    if (!ClipperLib::Orientation(set[0])) ClipperLib::ReversePath(set[0]);
    return set;
}
}
