/*
 * Turns the text of an aperture macro into polygons in millimetres. Evaluate cuts the body at '*'
 * and hands the statements in order to Statement, which either stores a parameter definition or
 * evaluates the fields and passes them to Primitive. The parameter list is shared along the way,
 * so a definition acts on the statements after it. Polygons are appended in drawing order, which
 * the flash relies on when it adds and cuts them. `reach` must be set before Evaluate, as the
 * circles take their point count from it.
 */
#include "import/gerber/GerberApertureMacro.h"
#include "import/ImportNumber.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include "expr/ExprEval.h"
#include <cmath>
#include <cstdlib>

namespace
{
// Empty parts are kept: n separators give n + 1 parts, so "1,,2" has three and an empty text has
// one.
std::vector<std::string> Split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Drops spaces and all control characters, line breaks included; the unsigned cast keeps bytes
// above 127 from comparing as negative.
std::string Trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

bool IsInteger(const std::string& s)
{
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    // A sign without digits is no integer.
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

GerberPointList Quad(double x0, double y0, double x1, double y1, double z)
{
    // Counter-clockwise from (x0, y0) as long as x1 > x0 and y1 > y0.
    return { Point3{ x0, y0, z }, Point3{ x1, y0, z }, Point3{ x1, y1, z }, Point3{ x0, y1, z } };
}

double Exposure(double v) { return v != 0 ? 1.0 : -1.0; }
}

bool GerberApertureMacro::IsPlainNumber(const std::string& s) { return ImportNumber::Plain(s); }

std::optional<double> GerberApertureMacro::FieldValue(const std::string& field, const std::vector<std::optional<double>>& params)
{
    const std::string text = Trimmed(field);
    if (IsPlainNumber(text)) return std::strtod(text.c_str(), nullptr);
    // "$1x2" becomes "p1*2", to match the names under which the parameters are added below.
    std::string expr = text;
    for (char& c : expr)
    {
        if (c == 'x' || c == 'X') c = '*';
        else if (c == '$') c = 'p';
    }
    try
    {
        ExprEval::ValueList values;
        values.AddStandardConstants();
        // Parameter 1 is params[0]. An empty one gets no name, so an expression that uses it fails
        // the count check after Parse.
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i]) values.Add("p" + std::to_string(i + 1), *params[i]);
        ExprEval::FunctionList functions;
        functions.AddBuiltins();
        ExprEval::Expression e;
        e.AttachValueList(&values);
        e.AttachFunctionList(&functions);
        const size_t known = values.Count();
        e.Parse(expr);
        // The parser makes a variable for every unknown name: a parameter that
        // was never given (or a stray word) would silently read as 0.
        if (values.Count() != known) return std::nullopt;
        const double v = e.Evaluate();
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    }
    catch (const ExprEval::Exception&)
    {
        return std::nullopt;
    }
}

bool GerberApertureMacro::Evaluate(const std::string& parameters, bool metric)
{
    // After a failure the list still holds the primitives built before the failing statement.
    polygons.clear();
    std::string b = body;
    while (!b.empty() && b.front() == '*') b.erase(0, 1);
    while (!b.empty() && b.back() == '*') b.pop_back();
    std::vector<std::optional<double>> params;
    // Split would make one empty parameter of an empty text. "1.5X0.2" gives $1 = 1.5 and $2 =
    // 0.2.
    if (!parameters.empty())
        for (const std::string& v : Split(parameters, 'X'))
        {
            const std::string t = Trimmed(v);
            // A value that is no plain number does not fail the macro here, only once a field uses
            // it.
            params.push_back(IsPlainNumber(t) ? std::optional<double>(std::strtod(t.c_str(), nullptr)) : std::nullopt);
        }
    for (const std::string& s : Split(b, '*'))
        if (!Statement(Trimmed(s), params, metric)) return false;
    return true;
}

bool GerberApertureMacro::Statement(const std::string& statement, std::vector<std::optional<double>>& params, bool metric)
{
    if (statement.empty() || statement[0] == '0') return true;
    std::vector<std::string> fields = Split(statement, ',');
    for (std::string& f : fields) f = Trimmed(f);
    if (!IsInteger(fields[0]))
    {
        // A definition is taken whole: its expression may call a function
        // whose arguments hold commas.
        const size_t eq = statement.find('=');
        if (statement[0] != '$' || eq == std::string::npos) return false;
        if (statement.find('=', eq + 1) != std::string::npos) return false;
        const auto value = FieldValue(statement.substr(eq + 1), params);
        if (!value) return false;
        // strtol stops at the '='; a '$' without digits reads as 0 and is refused below.
        const long n = std::strtol(statement.c_str() + 1, nullptr, 10);
        if (n <= 0 || n > maxParameter) return false;
        // Numbers skipped over count as given and read as 0: with two parameters, "$5=2" also
        // makes $3 and $4 zero.
        if (params.size() < static_cast<size_t>(n)) params.resize(static_cast<size_t>(n), 0.0);
        params[static_cast<size_t>(n - 1)] = *value;
        return true;
    }
    const long code = std::strtol(fields[0].c_str(), nullptr, 10);
    // Reached by a signed zero such as "+0"; a plain leading 0 has returned above.
    if (code == 0) return true;
    std::vector<double> values;
    for (size_t i = 1; i < fields.size(); ++i)
    {
        // Fields are evaluated before the code is looked at, so a bad field fails the macro even
        // under a code that Primitive passes over.
        const auto v = FieldValue(fields[i], params);
        if (!v) return false;
        values.push_back(*v);
    }
    return Primitive(static_cast<int>(code), values, metric);
}

// False, which fails the macro, is for counts out of range and outlines short of their points.
// Other primitives with an unexpected number of fields, and unknown codes, draw nothing and let
// the macro go on.
bool GerberApertureMacro::Primitive(int code, const std::vector<double>& f, bool metric)
{
    // Lengths alone are scaled by `k`; exposures, counts and angles are taken as they stand.
    const double k = metric ? 1.0 : Units::MmPerInch;
    const size_t n = f.size();
    switch (code)
    {
    case 1:
        if (n == 4 || n == 5) Circle(f[1] * k, f[2] * k, f[3] * k, Exposure(f[0]));
        return true;
    case 2:
    case 20:
        if (n == 7)
        {
            const double sx = f[2] * k, sy = f[3] * k, ex = f[4] * k, ey = f[5] * k, h = f[1] * k / 2, z = Exposure(f[0]);
            const double a = MathUtil::AngleOf(ex - sx, ey - sy);
            // (dx, dy) points to the right of the line, half its width long. From (0, 0) to (10,
            // 0) with width 2 it is (0, -1), and the corners run (0, -1), (10, -1), (10, 1), (0,
            // 1).
            const double dx = h * std::sin(a), dy = -h * std::cos(a);
            GerberPointList p{ Point3{ sx + dx, sy + dy, z }, Point3{ ex + dx, ey + dy, z }, Point3{ ex - dx, ey - dy, z },
                               Point3{ sx - dx, sy - dy, z } };
            if (f[6] != 0) Rotate(p, f[6], 0, 0);
            Add(std::move(p));
        }
        return true;
    case 21:
        if (n == 6)
        {
            const double w = f[1] * k, h = f[2] * k, cx = f[3] * k, cy = f[4] * k;
            GerberPointList p = Quad(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, Exposure(f[0]));
            if (f[5] != 0) Rotate(p, f[5], cx, cy);
            Add(std::move(p));
        }
        return true;
    case 22:
        if (n == 6)
        {
            const double w = f[1] * k, h = f[2] * k, x = f[3] * k, y = f[4] * k;
            GerberPointList p = Quad(x, y, x + w, y + h, Exposure(f[0]));
            if (f[5] != 0) Rotate(p, f[5], x, y);
            Add(std::move(p));
        }
        return true;
    case 4:
    {
        if (n < 5) return true;
        const double count = f[1];
        // Tested as a double, because converting a negative or far too large value to size_t is
        // undefined.
        if (!(count >= 0) || count > maxVertices) return false;
        // The start point is listed again at the end, hence one more than the count: 4 means 5
        // points, at least 13 fields, and the rotation in f[12].
        const size_t points = static_cast<size_t>(count) + 1;
        // The points, then the rotation: a field count short of that is a broken outline.
        if (n < 2 + 2 * points + 1) return false;
        GerberPointList p;
        for (size_t i = 0; i < points; ++i) p.push_back(Point3{ f[2 + 2 * i] * k, f[3 + 2 * i] * k, Exposure(f[0]) });
        const double rot = f[2 + 2 * points];
        if (rot != 0) Rotate(p, rot, 0, 0);
        Add(std::move(p));
        return true;
    }
    case 5:
        if (n == 6)
        {
            const double v = f[1];
            if (!(v >= 3) || v > maxVertices) return false;
            const int count = static_cast<int>(v);
            const double cx = f[2] * k, cy = f[3] * k, r = f[4] * k / 2;
            GerberPointList p;
            for (int i = 0; i < count; ++i)
            {
                // The corners lie on the circle of the given diameter, the first at angle 0.
                // AddCircle would not do: here the count is the shape itself, not a matter of
                // tolerance.
                const double a = i * MathUtil::TwoPi / count;
                p.push_back(Point3{ cx + r * std::cos(a), cy + r * std::sin(a), Exposure(f[0]) });
            }
            if (f[5] != 0) Rotate(p, f[5], cx, cy);
            Add(std::move(p));
        }
        return true;
    case 6:
        // Tested before Moire converts the count to int and loops over it.
        if (f.size() > 5 && f[5] > maxRings) return false;
        Moire(f, k);
        return true;
    case 7:
        Thermal(f, k);
        return true;
    default:
        return true;
    }
}

void GerberApertureMacro::Circle(double diameter, double cx, double cy, double exposure)
{
    GerberPointList p;
    AddCircle(p, diameter, exposure > 0 ? Side::Around : Side::Within, reach, cx, cy, exposure);
    Add(std::move(p));
}

void GerberApertureMacro::Moire(const std::vector<double>& fields, double k)
{
    // Missing fields read as 0, and a part whose sizes are not above 0 is left out.
    double f[9] = {};
    for (size_t i = 0; i < 9 && i < fields.size(); ++i) f[i] = fields[i];
    const double cx = f[0] * k, cy = f[1] * k, outer = f[2] * k, thick = f[3] * k, gap = f[4] * k;
    const int rings = f[5] >= 1 ? static_cast<int>(f[5]) : 0;
    const double crossThick = f[6] * k, crossLength = f[7] * k, rot = f[8];
    const size_t first = polygons.size();
    if (outer > 0 && thick > 0 && gap > 0 && rings >= 1)
    {
        double r = outer / 2;
        // Rings are discs laid on each other, added and cut in turn: outer 10, thickness 1, gap
        // 0.5 and 2 rings add 10, cut 8, add 7, cut 5 (diameters). The loop ends early once the
        // radius is used up.
        for (int i = 0; i < 2 * rings && r > 0; ++i)
        {
            const bool on = i % 2 == 0;
            Circle(2 * r, cx, cy, on ? 1.0 : -1.0);
            r -= on ? thick : gap;
        }
    }
    // The cross comes after the rings, or their cut discs would remove its middle.
    if (crossThick > 0 && crossLength > 0)
    {
        Add(Quad(cx - crossThick / 2, cy - crossLength / 2, cx + crossThick / 2, cy + crossLength / 2, 1.0));
        Add(Quad(cx - crossLength / 2, cy - crossThick / 2, cx + crossLength / 2, cy + crossThick / 2, 1.0));
    }
    if (rot != 0)
        for (size_t i = first; i < polygons.size(); ++i) Rotate(polygons[i], rot, cx, cy);
}

void GerberApertureMacro::Thermal(const std::vector<double>& fields, double k)
{
    double f[6] = {};
    for (size_t i = 0; i < 6 && i < fields.size(); ++i) f[i] = fields[i];
    const double cx = f[0] * k, cy = f[1] * k, outer = f[2] * k, inner = f[3] * k, gap = f[4] * k, rot = f[5];
    // The inner corners of the gap cross lie gap / sqrt(2) from the centre. Unless the outer
    // circle reaches beyond them, no copper is left between the arms.
    if (!(inner > 0 && outer > inner && outer / std::sqrt(2.0) > gap)) return;
    // Marks where this primitive's polygons begin, so that the rotation leaves earlier ones alone.
    const size_t first = polygons.size();
    Circle(outer, cx, cy, 1.0);
    // A hole that does not reach beyond the cross's inner corners is removed by the cross anyway:
    // inner 6 with gap 5 gives 4.24, and no circle is cut.
    if (inner / std::sqrt(2.0) > gap) Circle(inner, cx, cy, -1.0);
    if (gap > 0)
    {
        // Each arm ends 0.025 mm beyond the circle, so that it cuts right through the edge, whose
        // polygon has corners outside the circle.
        const double hw = gap / 2, hl = (outer + 0.05) / 2;
        Add(Quad(cx - hw, cy - hl, cx + hw, cy + hl, -1.0));
        Add(Quad(cx - hl, cy - hw, cx + hl, cy + hw, -1.0));
    }
    if (rot != 0)
        for (size_t i = first; i < polygons.size(); ++i) Rotate(polygons[i], rot, cx, cy);
}
