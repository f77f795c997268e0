// Coordinate items: X, Y, I, J and the D code, and what the D code does with
// them (select an aperture, draw, move, flash).
#include "import/gerber/Gerber2GCode.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include "import/ImportSettings.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/// Arcs never get more points than a circle may have, whatever radius and
/// tolerance ask: a damaged file must not exhaust memory.
constexpr int maxArcPoints = GerberAperture::maxCirclePoints;

/// Whether an arc's centre offset (ci, cj) from its start is as far from its
/// end (dx, dy from the start) as from its start. Writers round both ends to
/// their format, so a little is allowed.
bool RadiiAgree(double ci, double cj, double dx, double dy)
{
    const double r0 = std::hypot(ci, cj), r1 = std::hypot(dx - ci, dy - cj);
    return std::isfinite(r0) && std::isfinite(r1) && std::fabs(r1 - r0) <= std::max(0.05, 0.01 * std::max(r0, r1));
}

/// The narrowest the aperture draws a track; infinite when it draws none
/// (a contour of a region, a macro aperture): then only the radius limits.
double TrackWidth(const GerberAperture* aperture, bool region)
{
    GerberPointList outline;
    if (region || aperture == nullptr || !aperture->GetTrackOutline(outline) || outline.empty())
        return std::numeric_limits<double>::infinity();
    double x0 = outline[0].x, x1 = x0, y0 = outline[0].y, y1 = y0;
    for (const Point3& p : outline)
    {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return std::min(x1 - x0, y1 - y0);
}

bool Blank(char c) { return c == ' ' || c == '\t'; }
}

Gerber2GCode::CoordinateFault Gerber2GCode::CheckCoordinates(const std::string& item)
{
    static const char letters[] = "XYIJD";
    unsigned seen = 0;
    size_t k = 0;
    const size_t n = item.size();
    while (k < n)
    {
        if (Blank(item[k]))
        {
            ++k;
            continue;
        }
        const char letter = item[k];
        const char* at = letter != 0 ? std::strchr(letters, letter) : nullptr;
        if (at == nullptr) return CoordinateFault::NotANumber;
        const unsigned bit = 1u << (at - letters);
        if ((seen & bit) != 0) return CoordinateFault::Twice;
        seen |= bit;
        ++k;
        while (k < n && Blank(item[k])) ++k;
        if (k < n && (item[k] == '+' || item[k] == '-')) ++k;
        // Digits, blanks among them (the number reader skips them), and one
        // point in a coordinate; the D code is a whole number.
        int digits = 0, points = 0;
        long long code = 0;
        for (; k < n; ++k)
        {
            const char c = item[k];
            if (c >= '0' && c <= '9') ++digits, code = std::min<long long>(code * 10 + (c - '0'), 1LL << 40);
            else if (c == '.' && letter != 'D' && points == 0) ++points;
            else if (!Blank(c)) break;
        }
        if (digits == 0) return CoordinateFault::NotANumber;
        // A D code is an int; cut to one, it would be another code.
        if (letter == 'D' && code > std::numeric_limits<int>::max()) return CoordinateFault::OutOfRange;
    }
    return CoordinateFault::None;
}

void Gerber2GCode::CoordinateMessage(CoordinateFault fault, const std::string& item, int line)
{
    // The statement as the user can find it in the file, cut short and with
    // bytes that are no plain text shown as "?".
    constexpr size_t shown = 40;
    std::string text;
    for (size_t k = 0; k < item.size() && k < shown; ++k)
    {
        const unsigned char c = static_cast<unsigned char>(item[k]);
        text += c < 0x20 || c >= 0x7f ? '?' : static_cast<char>(c);
    }
    if (item.size() > shown) text += "...";
    AddText(fault == CoordinateFault::Twice        ? ";ERROR: Coordinate given twice: %s; line:%d"
            : fault == CoordinateFault::OutOfRange ? ";ERROR: D code out of range: %s; line:%d"
                                                   : ";ERROR: Coordinate that is not a number: %s; line:%d",
            text.c_str(), line);
    EndLine();
}

double Gerber2GCode::ReadAxis(const std::string& item, char letter, int intDigits, int decDigits, bool& found) const
{
    found = false;
    const size_t at = item.find(letter);
    if (at == std::string::npos || at + 1 >= item.size()) return 0;
    double v = 0;
    size_t after = 0;
    if (!ParseNumber(item, at + 1, trailingOmitted ? intDigits + decDigits : 0, v, after)) return 0;
    found = true;
    // The format gives one digit: the powers of ten it can ask for are exact.
    if (decDigits != 0) v /= decDigits > 0 && decDigits < 10 ? MathUtil::PowersOfTen[decDigits] : std::pow(10.0, decDigits);
    if (!metric) v = Units::InchToMm(v);
    return v;
}

void Gerber2GCode::ParseCoordinates(const std::string& item)
{
    i = j = 0;
    x = previousX;
    y = previousY;
    dCode = previousD;
    bool found = false;
    const double nx = ReadAxis(item, 'X', xInt, xDec, found);
    if (found) x = incremental ? nx + previousX : nx;
    const double ny = ReadAxis(item, 'Y', yInt, yDec, found);
    if (found) y = incremental ? ny + previousY : ny;
    if (interpolation == 1 || interpolation == 2)
    {
        i = ReadAxis(item, 'I', xInt, xDec, found);
        j = ReadAxis(item, 'J', yInt, yDec, found);
        if (!multiQuadrant)
        {
            // Single-quadrant offsets are magnitudes: the signs follow from
            // the direction of the move and of the turn.
            const bool left = x < previousX, down = y < previousY;
            const bool clockwise = interpolation == 1;
            const bool negI = clockwise ? down : !down;
            const bool negJ = clockwise ? !left : left;
            if (negI) i = -i;
            if (negJ) j = -j;
        }
    }
    const size_t at = item.find('D');
    long d = 0;
    size_t after = 0;
    if (at != std::string::npos && at + 1 < item.size() && ParseInt(item, at + 1, d, after))
        dCode = static_cast<int>(d);
}

void Gerber2GCode::DCode(int line)
{
    if (dCode >= 10)
    {
        EndPath();
        currentAperture = FindAperture(dCode);
        // Reported once per number: a later item without a D code selects it again.
        if (currentAperture == nullptr && reportedApertures.insert(dCode).second)
        {
            AddText(";ERROR: Aperture D%d missing; line:%d", dCode, line);
            EndLine();
        }
    }
    else if (dCode == 1)
        Interpolate(line);
    else if (dCode == 2)
        EndPath();
    else if (dCode == 3)
    {
        EndPath();
        elements.push_back(std::make_unique<GerberElement>(GerberElement::kindFlash, currentAperture, clearPolarity, line));
        elements.back()->AddPoint(x, y);
    }
    previousX = x;
    previousY = y;
    previousD = dCode;
}

void Gerber2GCode::Interpolate(int line)
{
    if (currentPath == nullptr)
    {
        const int kind = regionMode ? GerberElement::kindRegion : GerberElement::kindTrack;
        elements.push_back(std::make_unique<GerberElement>(kind, currentAperture, clearPolarity, line));
        currentPath = elements.back().get();
        currentPath->AddPoint(previousX, previousY);
    }
    if (interpolation == 0)
    {
        if (currentPath->DistanceToLast(x, y) != 0) currentPath->AddPoint(x, y);
        return;
    }
    AddArc(line);
}

void Gerber2GCode::AddArc(int line)
{
    if (!multiQuadrant && x == previousX && y == previousY) return;
    const double dx = x - previousX, dy = y - previousY;
    if (!RadiiAgree(i, j, dx, dy))
    {
        // In single-quadrant mode the offsets are magnitudes: another choice
        // of their signs may be the centre the writer meant.
        bool found = false;
        for (int signs = 0; signs < 4 && !multiQuadrant && !found; ++signs)
        {
            const double ci = (signs & 1) ? -std::fabs(i) : std::fabs(i), cj = (signs & 2) ? -std::fabs(j) : std::fabs(j);
            if (!RadiiAgree(ci, cj, dx, dy)) continue;
            i = ci;
            j = cj;
            found = true;
        }
        // Some writers round the centre coarser than the ends: an end a
        // little off the circle is still the arc meant, drawn round the
        // centre at the start's radius and ended at the target. The track
        // covers the step where the aperture is wider than it.
        const double r0 = std::hypot(i, j), mismatch = std::fabs(std::hypot(dx - i, dy - j) - r0);
        const bool close = mismatch <= 0.1 * r0
                           && mismatch <= TrackWidth(currentPath->aperture, currentPath->kind == GerberElement::kindRegion);
        if (!found && close)
        {
            AddText(";Arc end %.3f mm off the circle through its start, drawn to its end; line:%d", mismatch, line);
            EndNote();
        }
        else if (!found)
        {
            // Drawn straight it would be copper where the file has none; the
            // track ends here and goes on from the arc's end.
            AddText(";ERROR: Arc with a centre not as far from its end as from its start; line:%d", line);
            EndLine();
            EndPath();
            return;
        }
    }
    const double cx = previousX + i, cy = previousY + j;
    const double r = std::sqrt(i * i + j * j);
    const double t = ImportSettings::Current().curveTolerance;
    // A radius of 0, or one the tolerance swallows, has no arc to follow: the
    // move is drawn straight (the point count would otherwise be NaN).
    if (!(r > t / 2) || !std::isfinite(r))
    {
        if (currentPath->DistanceToLast(x, y) != 0) currentPath->AddPoint(x, y);
        return;
    }
    double a0 = MathUtil::AngleOf(previousX - cx, previousY - cy);
    double a1 = MathUtil::AngleOf(x - cx, y - cy);
    const bool clockwise = interpolation == 1;
    double s;
    if (clockwise)
    {
        if (a0 <= a1) a0 += MathUtil::TwoPi;
        s = a0 - a1;
    }
    else
    {
        if (a1 <= a0) a1 += MathUtil::TwoPi;
        s = a1 - a0;
    }
    double n = std::ceil(s / (MathUtil::TwoPi / 36.0));
    if (t > 0) n = std::max(std::max(n, 1.0), std::round(std::fabs(s) / std::acos(1.0 - t / r)));
    if (!(n >= 0)) n = 0;
    if (n > maxArcPoints) n = maxArcPoints;
    const int count = static_cast<int>(n);
    // The outlines follow the arc itself, more finely than these chords.
    const size_t from = currentPath->points.size() - 1;
    if (count >= 3)
    {
        const double step = s / (count - 1) * (clockwise ? -1.0 : 1.0);
        for (int k = 1; k <= count - 2; ++k)
        {
            const double a = a0 + k * step;
            currentPath->AddPoint(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    currentPath->AddPoint(x, y);
    currentPath->arcs.push_back(GerberElement::Arc{ from, currentPath->points.size() - 1, cx, cy, r, a0, clockwise ? -s : s });
}
