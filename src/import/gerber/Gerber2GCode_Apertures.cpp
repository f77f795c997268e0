// The AD command (standard apertures and macro instances) and the AM command.
#include "import/gerber/Gerber2GCode.h"
#include "core/Units.h"
#include "import/gerber/GerberApertureMacro.h"
#include "import/gerber/GerberPolygons.h"
#include "import/gerber/GerberStandardApertures.h"
#include <limits>
#include <cmath>

namespace
{
/// The values of a standard aperture through `next` (one value, scaled to
/// millimetres or not); false when a required one is missing.
template <class Next> bool ReadApertureValues(GerberAperture& a, char kind, Next& next)
{
    switch (kind)
    {
    case 'C':
    {
        auto& c = static_cast<GerberApertureCircle&>(a);
        if (!next(c.diameter, true)) return false;
        if (next(c.holeX, true)) next(c.holeY, true);
        return true;
    }
    case 'R':
    {
        auto& r = static_cast<GerberApertureRectangle&>(a);
        if (!next(r.sizeX, true)) return false;
        r.sizeY = r.sizeX;
        if (next(r.sizeY, true) && next(r.holeX, true)) next(r.holeY, true);
        return true;
    }
    case 'O':
    {
        auto& o = static_cast<GerberApertureOval&>(a);
        if (!next(o.sizeX, true) || !next(o.sizeY, true)) return false;
        if (next(o.holeX, true)) next(o.holeY, true);
        return true;
    }
    default:
    {
        auto& p = static_cast<GerberAperturePoly&>(a);
        double count = 0;
        if (!next(p.diameter, true) || !next(count, false)) return false;
        // At least a triangle; beyond the cap a damaged file would buy unbounded work.
        if (!(count >= 3) || count > GerberAperturePoly::maxVertices) return false;
        p.vertices = static_cast<int>(count);
        if (next(p.rotation, false) && next(p.holeX, true)) next(p.holeY, true);
        return true;
    }
    }
}
}

double Gerber2GCode::CurveReach() const
{
    // Only the isolation needs its gaps kept; an offset beyond any board
    // (a damaged setting) asks for no more points than the bound gives.
    const double r = o.CutModeToolDiameter / 2;
    return o.CutModeIsolation && r > 0 && r < GerberPolygons::maxMillimetres ? r : 0.0;
}

const GerberAperture* Gerber2GCode::FindAperture(int d) const
{
    for (const auto& a : apertures)
        if (a->dNumber == d) return a.get();
    return nullptr;
}

bool Gerber2GCode::DefineAperture(const std::string& item, int line)
{
    if (item.size() <= 4 || item[2] != 'D') return false;
    long d = 0;
    size_t nameStart = 0;
    if (!ParseInt(item, 3, d, nameStart)) return false;
    // A D number beyond an int (read as 0, or cut to an int) would be
    // another aperture's number.
    if (d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min()
        || (d == 0 && item.find_first_of("123456789", 3) < nameStart))
        return false;
    // The statement's own "*" was taken off when the block was split: the
    // name may run to the end.
    const size_t found = item.find_first_of(",*%", nameStart);
    const size_t nameEnd = found == std::string::npos ? item.size() : found;
    const std::string name = item.substr(nameStart, nameEnd - nameStart);
    if (name.empty()) return false;
    const bool comma = nameEnd < item.size() && item[nameEnd] == ',';
    if (name == "C" || name == "R" || name == "O" || name == "P")
    {
        std::unique_ptr<GerberAperture> a;
        if (name == "C") a = std::make_unique<GerberApertureCircle>();
        else if (name == "R") a = std::make_unique<GerberApertureRectangle>();
        else if (name == "O") a = std::make_unique<GerberApertureOval>();
        else a = std::make_unique<GerberAperturePoly>();
        if (!comma) return false;
        a->dNumber = static_cast<int>(d);
        a->reach = CurveReach();
        apertures.push_back(std::move(a));
        bool broken = false;
        if (ReadStandard(*apertures.back(), name[0], item, nameEnd + 1, broken)) return true;
        // A value that is no number in range defines nothing: drawn with
        // what was read of it ("1e308" read as 1), the pad would come out of
        // another size. Its D code then reports itself missing where used.
        if (broken) apertures.pop_back();
        return false;
    }
    const GerberApertureMacro* templ = nullptr;
    for (const auto& m : macros)
        if (m->Name() == name)
        {
            templ = m.get();
            break;
        }
    if (templ == nullptr)
    {
        Message(";ERROR: Macro missing; line:%d", line);
        return false;
    }
    std::unique_ptr<GerberApertureMacro> instance(templ->Clone());
    instance->dNumber = static_cast<int>(d);
    instance->reach = CurveReach();
    std::string parameters = comma ? item.substr(nameEnd + 1) : std::string();
    while (!parameters.empty() && parameters.front() == '*') parameters.erase(0, 1);
    while (!parameters.empty() && parameters.back() == '*') parameters.pop_back();
    if (!instance->Evaluate(parameters, metric))
    {
        Message(";ERROR: Macro definition; line:%d", line);
        return false;
    }
    apertures.push_back(std::move(instance));
    return true;
}

bool Gerber2GCode::ReadStandard(GerberAperture& a, char kind, const std::string& item, size_t first, bool& broken)
{
    const double k = metric ? 1.0 : Units::MmPerInch;
    // Value n follows the comma (n = 0) or the next "X"; a missing value
    // answers false and leaves the ones read so far. A value is a number
    // alone ("1e308" is none) and a size lies within the coordinate range:
    // else `broken` is set.
    size_t pos = first;
    broken = false;
    auto next = [&](double& out, bool scale) {
        if (broken || pos == std::string::npos || pos >= item.size()) return false;
        double v = 0;
        size_t after = 0;
        if (!ParseNumber(item, pos, 0, v, after) || !WholeNumber(item, pos, after)) return broken = true, false;
        if (after < item.size() && item[after] != 'X') return broken = true, false;
        const double value = scale ? v * k : v;
        if (!std::isfinite(value) || (scale && std::fabs(value) > GerberPolygons::maxMillimetres))
            return broken = true, false;
        out = value;
        pos = FindAfter(item, 'X', after);
        return true;
    };
    const bool read = ReadApertureValues(a, kind, next);
    return read && !broken;
}

void Gerber2GCode::DefineMacro(const std::string& item)
{
    const size_t star = item.find('*');
    if (star == std::string::npos) return;
    const std::string name = item.substr(2, star - 2);
    for (const auto& m : macros)
        if (m->Name() == name) return;
    macros.push_back(std::make_unique<GerberApertureMacro>(name, item.substr(star)));
}
