// The warp (height-map) grid file as the warp dialog reads it, into the grid
// the interpreter corrects Z with: every point read is finite, and with the
// grid active every correction is finite, the indexed lookup gives exactly
// the reference scan's result, and a line is cut into a bounded number of
// finite pieces.
#include "FuzzSupport.h"
#include "dialogs/Form_DlgWarp.h"
#include "interpreter/geometry/WarpGrid.h"
#include <climits>
#include <cmath>

namespace
{
void CheckAt(const WarpGrid& grid, double x, double y)
{
    Point3 p{ x, y, 0.0 };
    double indexed = 0.0, scanned = 0.0;
    grid.Offset(p, indexed);
    Fuzz::Check(std::isfinite(indexed), "a correction is not finite");
    scanned = indexed;
    grid.InterpolateLinear(p, scanned);
    double viaIndex = scanned;
    grid.Interpolate(p, viaIndex);
    Fuzz::Check(viaIndex == scanned, "the indexed lookup differs from the scan");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const Fuzz::Input in(data, size);
    const std::string text = in.str();
    // Small inputs: few points keep the reference scans below cheap. Large
    // ones: every point, as the dialog loads a whole file.
    const int most = Fuzz::LargeLimit() > 0 ? INT_MAX : 2000;
    WarpGrid grid;
    size_t start = 0;
    while (start < text.size() && grid.Count() < most)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        AxisVec p;
        if (Form_DlgWarp::ParseLine(text.substr(start, end - start), p) == Form_DlgWarp::GridLine::point)
        {
            for (double v : p.axis) Fuzz::Check(std::isfinite(v), "a grid point read is not finite");
            grid.Add(p);
        }
        start = end + 1;
    }
    if (!grid.IsActive()) return 0;
    for (int i = 0; i < grid.Count() && i < 32; ++i)
    {
        const AxisVec a = grid.Get(i), b = grid.Get((i + 1) % grid.Count());
        CheckAt(grid, a.axis[0], a.axis[1]);
        CheckAt(grid, (a.axis[0] + b.axis[0]) / 2, (a.axis[1] + b.axis[1]) / 2);
        CheckAt(grid, a.axis[0] + 0.5, a.axis[1] - 0.25);
    }
    AxisVec s = grid.Get(0), e = grid.Get(grid.Count() - 1);
    std::vector<AxisVec> pieces;
    grid.Line(pieces, s, e, true, 0.5);
    Fuzz::Check(!pieces.empty() && pieces.size() <= WarpGrid::maxLinePieces + 1, "a line is cut into too many pieces");
    for (const AxisVec& p : pieces) Fuzz::Check(std::isfinite(p.axis[2]), "a corrected piece is not finite");
    return 0;
}
