// Detection of a drill file's number format: what the header states, then
// what its tools and coordinate texts say about what it leaves open.
#include "import/drill/NCDrill2GCode.h"
#include "core/Units.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace
{
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool Has(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

/// A digit count as a coordinate can hold it.
int Digits(const std::string& text, size_t at)
{
    const long n = std::strtol(text.c_str() + at, nullptr, 10);
    return n < 0 ? 0 : n > 20 ? 20 : static_cast<int>(n);
}

/// The length of a coordinate text without its sign.
size_t Unsigned(const std::string& s)
{
    size_t sign = 0;
    while (sign < s.size() && (s[sign] == '+' || s[sign] == '-')) ++sign;
    return s.size() - sign;
}

bool LeadingZero(const std::string& s)
{
    size_t sign = 0;
    while (sign < s.size() && (s[sign] == '+' || s[sign] == '-')) ++sign;
    return s.size() - sign >= 2 && s[sign] == '0';
}

// Drills of a circuit board, in millimetres.
constexpr double smallestDrill = 0.05, largestDrill = 10.0;
// Positions: beyond this the holes lie outside any machine's table; a board
// wider than that span is no board the importer is meant for.
constexpr double farthestHole = 1000.0, widestBoard = 650.0;
// The formats drill files are written in, the most common first.
struct CommonFormat { bool metric; int intDigits, decDigits; };
constexpr CommonFormat commonFormats[] = {
    { false, 2, 4 }, { true, 3, 3 }, { false, 2, 5 }, { true, 4, 4 }, { true, 4, 3 }, { false, 2, 3 },
    { true, 4, 2 }, { true, 3, 4 }, { false, 3, 5 }, { false, 3, 4 }, { true, 3, 2 }, { true, 2, 4 },
};
// Neighbouring holes on boards (pin pitch, via spacing) lie in this range.
constexpr double closestPitch = 0.3, widestPitch = 20.0;
}

bool NCDrill2GCode::Header(const std::string& line, Detection& d)
{
    if (line[0] == ';') return FormatComment(line, d);
    if (Has(line, "FILE_FORMAT")) return FormatComment(line, d);
    if (StartsWith(line, "M71") || StartsWith(line, "M72"))
    {
        Metric = StartsWith(line, "M71");
        d.unitsSeen = true;
        return true;
    }
    if (line[0] != 'T' && line[0] != 'X' && line[0] != 'Y' && (Has(line, "INCH") || Has(line, "METRIC")))
    {
        UnitsLine(line, d);
        return true;
    }
    return StartsWith(line, "FMAT");
}

bool NCDrill2GCode::FormatComment(const std::string& line, Detection& d)
{
    const std::string upper = Upper(line);
    const size_t at = upper.find("FORMAT");
    if (at == std::string::npos) return true;
    const std::string rest = upper.substr(at + 6);
    // The first "integer:decimal" pair; "-:-" says the coordinates carry
    // their decimal point, which needs no digit counts.
    for (size_t k = 0; k < rest.size(); ++k)
    {
        if (!std::isdigit(static_cast<unsigned char>(rest[k]))) continue;
        size_t e = k;
        while (e < rest.size() && std::isdigit(static_cast<unsigned char>(rest[e]))) ++e;
        if (e + 1 < rest.size() && rest[e] == ':' && std::isdigit(static_cast<unsigned char>(rest[e + 1])))
        {
            IntegerDigits = Digits(rest, k);
            DecimalDigits = Digits(rest, e + 1);
            d.formatSeen = IntegerDigits > 0 && DecimalDigits > 0;
        }
        break;
    }
    if (Has(rest, "METRIC") || Has(rest, "/ MM") || Has(rest, "/MM"))
    {
        Metric = true;
        d.unitsSeen = true;
    }
    else if (Has(rest, "INCH"))
    {
        Metric = false;
        d.unitsSeen = true;
    }
    if (Has(rest, "SUPPRESS LEADING") || Has(rest, "LEADING ZEROS SUPPRESSED"))
    {
        KeepLeadingZeros = false;
        KeepTrailingZeros = true;
        d.zeroSeen = true;
    }
    else if (Has(rest, "SUPPRESS TRAILING") || Has(rest, "TRAILING ZEROS SUPPRESSED"))
    {
        KeepLeadingZeros = true;
        KeepTrailingZeros = false;
        d.zeroSeen = true;
    }
    else if (Has(rest, "KEEP ZEROS"))
    {
        KeepLeadingZeros = KeepTrailingZeros = true;
        d.zeroSeen = true;
    }
    return true;
}

void NCDrill2GCode::UnitsLine(const std::string& line, Detection& d)
{
    Metric = !Has(line, "INCH");
    d.unitsSeen = true;
    // "INCH,LZ,00.0000": LZ keeps the leading zeros (the trailing ones are
    // left out), TZ the trailing ones; the zero pattern gives the digits.
    size_t start = line.find(',');
    while (start != std::string::npos)
    {
        const size_t end = line.find(',', start + 1);
        const std::string field = Trim(line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
        if (field == "LZ")
        {
            KeepLeadingZeros = true;
            KeepTrailingZeros = false;
            d.zeroSeen = true;
        }
        else if (field == "TZ")
        {
            KeepLeadingZeros = false;
            KeepTrailingZeros = true;
            d.zeroSeen = true;
        }
        else if (!field.empty() && field.find_first_not_of("0.") == std::string::npos && std::count(field.begin(), field.end(), '.') == 1)
        {
            const size_t point = field.find('.');
            const int i = static_cast<int>(point), dec = static_cast<int>(field.size() - point - 1);
            if (i > 0 && dec > 0 && i <= 20 && dec <= 20)
            {
                IntegerDigits = i;
                DecimalDigits = dec;
                d.formatSeen = true;
            }
        }
        start = end;
    }
}

void NCDrill2GCode::DecideZeros(const Detection& d)
{
    if (d.zeroSeen) return;
    // A file that leaves its leading zeros out never begins a number with
    // one; a file that keeps both writes every number at one length.
    bool leading = false, equal = true;
    size_t length = 0;
    for (const Detection::Hole& h : d.holes)
        for (const std::string* s : { &h.x, &h.y })
        {
            if (Unsigned(*s) < 2 || s->find('.') != std::string::npos) continue;
            leading = leading || LeadingZero(*s);
            if (length != 0 && Unsigned(*s) != length) equal = false;
            length = Unsigned(*s);
        }
    KeepLeadingZeros = leading;
    KeepTrailingZeros = !leading || equal;
}

int NCDrill2GCode::Implausibility(const Detection& d, const Format& f, bool unitsKnown)
{
    const double k = f.metric ? 1.0 : Units::MmPerInch;
    int score = 0;
    std::vector<std::pair<int, double>> drills;   // tool, radius in millimetres
    int fitting = 0;
    for (const auto& t : d.tools)
    {
        const double mm = t.second * k;
        const bool drill = mm >= smallestDrill && mm <= largestDrill;
        fitting += drill;
        if (drill) drills.emplace_back(t.first, mm / 2);
    }
    // Most tools no drill in these units: the units are wrong.
    if (!unitsKnown && !d.tools.empty() && fitting * 2 < static_cast<int>(d.tools.size())) score += 4;
    if (d.holes.empty()) return score;

    struct Spot { double x, y, r; };
    std::vector<Spot> spots;
    spots.reserve(d.holes.size());
    double x = 0, y = 0, maxAbs = 0;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Detection::Hole& h : d.holes)
    {
        const bool plain = h.x.find('.') != std::string::npos || h.y.find('.') != std::string::npos;
        if (!h.x.empty()) x = CoordinateValue(h.x, f, plain) * k;
        if (!h.y.empty()) y = CoordinateValue(h.y, f, plain) * k;
        if (!(std::isfinite(x) && std::isfinite(y))) return score + 8;
        double r = 0.4;   // a common pin hole, when the tool gives no size
        for (const auto& t : drills)
            if (t.first == h.tool) r = t.second;
        spots.push_back({ x, y, r });
        maxAbs = std::max(maxAbs, std::max(std::fabs(x), std::fabs(y)));
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (maxAbs > farthestHole) score += 8;
    if (std::max(maxX - minX, maxY - minY) > widestBoard) score += 4;

    // Nearest distinct neighbour of each hole, looked for among a bounded
    // number of neighbours in X order: a measure, not an exact answer.
    std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    spots.erase(std::unique(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.x == b.x && a.y == b.y; }),
                spots.end());
    if (spots.size() < 2) return score;
    constexpr size_t window = 64;
    std::vector<double> nearest(spots.size(), 1e300);
    int inside = 0;
    for (size_t i = 0; i < spots.size(); ++i)
    {
        double best = 1e300;
        bool into = false;
        const size_t from = i > window ? i - window : 0, to = std::min(spots.size(), i + window + 1);
        for (size_t j = from; j < to; ++j)
        {
            if (j == i) continue;
            const double dist = std::hypot(spots[j].x - spots[i].x, spots[j].y - spots[i].y);
            best = std::min(best, dist);
            into = into || dist < std::max(spots[i].r, spots[j].r);
        }
        nearest[i] = best;
        inside += into;
    }
    // Holes drilled into each other: the positions are too close together.
    if (inside * 20 > static_cast<int>(spots.size())) score += 3;
    if (spots.size() >= 8)
    {
        std::nth_element(nearest.begin(), nearest.begin() + static_cast<long>(nearest.size() / 2), nearest.end());
        const double median = nearest[nearest.size() / 2];
        if (median < closestPitch || median > widestPitch) score += 1;
    }
    return score;
}

void NCDrill2GCode::EndDetection(Detection& d)
{
    DecideZeros(d);
    std::vector<Format> candidates;
    const bool inchFirst = !d.formatSeen || DecimalDigits >= 4;
    std::vector<bool> units;
    if (d.unitsSeen) units = { Metric };
    else units = inchFirst ? std::vector<bool>{ false, true } : std::vector<bool>{ true, false };
    size_t length = 0;
    for (const Detection::Hole& h : d.holes) length = std::max(length, std::max(Unsigned(h.x), Unsigned(h.y)));
    for (const bool metric : units)
    {
        if (d.formatSeen)
        {
            // The file states its digits: only its units may be open.
            candidates.push_back({ metric, KeepLeadingZeros, KeepTrailingZeros, IntegerDigits, DecimalDigits });
            continue;
        }
        // The usual format of the units first, then its neighbours.
        const int defaultInt = metric ? 3 : 2, defaultDec = metric ? 3 : 4;
        const std::vector<int> decimals = metric ? std::vector<int>{ 3, 2, 4 } : std::vector<int>{ 4, 5, 3 };
        const std::vector<int> integers = metric ? std::vector<int>{ 3, 4, 2 } : std::vector<int>{ 2, 3 };
        // Without leading zeros only the decimals place the point: the
        // integer count is reported as the drill dialog offers it.
        if (!KeepLeadingZeros)
            for (const int dec : decimals) candidates.push_back({ metric, false, true, metric ? 4 : 2, dec });
        else if (KeepTrailingZeros && length > 0)
        {
            // Every number at one length: the formats of that length (the
            // common ones are weighed first, below).
            if (static_cast<int>(length) > defaultInt)
                candidates.push_back({ metric, true, true, defaultInt, static_cast<int>(length) - defaultInt });
            else candidates.push_back({ metric, true, true, defaultInt, defaultDec });
        }
        else
            for (const int i : integers) candidates.push_back({ metric, true, KeepTrailingZeros, i, defaultDec });
    }
    if (!d.formatSeen && KeepLeadingZeros && KeepTrailingZeros && length > 0)
    {
        std::vector<Format> common;
        for (const CommonFormat& c : commonFormats)
            if (static_cast<size_t>(c.intDigits + c.decDigits) == length && (!d.unitsSeen || c.metric == Metric))
                common.push_back({ c.metric, true, true, c.intDigits, c.decDigits });
        candidates.insert(candidates.begin(), common.begin(), common.end());
    }
    const Format* best = &candidates.front();
    int bestScore = Implausibility(d, *best, d.unitsSeen);
    for (const Format& f : candidates)
    {
        if (bestScore == 0) break;
        const int score = Implausibility(d, f, d.unitsSeen);
        if (score < bestScore)
        {
            best = &f;
            bestScore = score;
        }
    }
    Metric = best->metric;
    KeepLeadingZeros = best->keepLeading;
    KeepTrailingZeros = best->keepTrailing;
    IntegerDigits = best->intDigits;
    DecimalDigits = best->decDigits;
}
