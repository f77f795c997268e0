#include "import/HPGL2GCode.h"
#include "import/ImportFile.h"
#include "import/ImportNumber.h"
#include "core/SizeLimitText.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace
{
/// Plotters take coordinates of -2^30 .. 2^30: values beyond are no plot
/// coordinates and count as unreadable (0), so that no command overflows into
/// values that are not numbers or shapes of unbounded work.
constexpr double valueLimit = 1073741824.0;
/// Refused instructions named one by one in the program at most.
constexpr int maxRefusedListed = 20;

bool IsLineEnd(char c)
{
    return c == 0 || c == '\n' || c == '\r';
}

bool IsNumericChar(char c)
{
    return c == ' ' || c == '+' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

/// What cannot follow a parameter: parameters end at a terminator, a line's
/// end, the next instruction's capital or a control character. Glued to
/// anything else ("100nan", "2abc") the text is no number.
bool GluedToNumber(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u > ' ' && u != ';' && !(u >= 'A' && u <= 'Z') && u != 127;
}

/// Digits with at most one decimal point and a leading sign; else 0 and
/// `whole` cleared.
double ItemValue(const std::string& item, bool& whole)
{
    if (!ImportNumber::Plain(item)) return whole = false, 0.0;
    const double v = std::strtod(item.c_str(), nullptr);
    if (std::isfinite(v) && std::fabs(v) <= valueLimit) return v;
    whole = false;
    return 0.0;
}

int Rounded(double v)
{
    return std::fabs(v) < 1e9 ? static_cast<int>(std::lround(v)) : 0;
}

const std::set<std::string>& NumericNoEffect()
{
    static const std::set<std::string> s{ "MC", "NP", "TR", "CT", "PT", "DT", "SI", "SR", "SU", "SL", "DI", "DR",
                                          "DU", "DV", "LO", "CP", "ES", "BL", "PB", "CS", "CA", "SA", "AF", "PG",
                                          "NR", "AC", "AD", "AT", "BP", "BR", "BZ", "CF", "CO", "CR", "DL", "EC",
                                          "FI", "FN", "LA", "LM", "MG", "MT", "PP", "QL", "RP", "SB", "SD", "SM",
                                          "ST", "TD", "UL", "VS", "VZ", "WU" };
    return s;
}

const std::set<std::string>& NothingRead()
{
    static const std::set<std::string> s{ "LT", "FT", "SS", "IW", "DC", "DP", "FR", "OD", "OE", "OH",
                                          "OI", "OP", "OS", "PC", "PE", "PW", "RF", "RT", "SV" };
    return s;
}
}

HPGL2GCode::HPGL2GCode()
{
    FullDefaults();
}

void HPGL2GCode::PartialDefaults()
{
    rotation = 0;
    relative = false;
    scaleX = scaleY = unitMM;
    polygonMode = false;
    polygon.clear();
    stroke.clear();
    strokeCount = 0;
}

void HPGL2GCode::FullDefaults()
{
    PartialDefaults();
    pen = 0;
    penDown = false;
    dotPending = false;
    penPos = prevPos = P2{};
    paper = P2{ 48 * unitsPerInch, 36 * unitsPerInch };
    p1 = userMin = P2{};
    p2 = userMax = paper;
}

Point3 HPGL2GCode::T(const P2& p) const
{
    double x = p.x, y = p.y;
    switch (rotation)
    {
        case 90: x = -p.y; y = p.x; break;
        case 180: x = -p.x; y = -p.y; break;
        case 270: x = p.y; y = -p.x; break;
        default: break;
    }
    Point3 r;
    r.Set(x * scaleX, y * scaleY, 0.0);
    return r;
}

void HPGL2GCode::AddPath(const std::vector<Point3>& points)
{
    ImportPath* path = writer.GetLayer("Pen: " + juce::String(pen))->AddPath();
    path->Vertices().reserve(points.size());
    pathPoints += points.size();
    for (const Point3& q : points) path->AddPoint(q, 0.0);
}

bool HPGL2GCode::AtLineEnd() const
{
    return pos >= size || IsLineEnd(text[pos]);
}

std::string HPGL2GCode::TooLargeText(juce::int64 size)
{
    return SizeLimitText::TooLarge(size, maxFileBytes, "a plot file").toStdString();
}

bool HPGL2GCode::ReadFile(const juce::File& file, Progress progress, std::string* why)
{
    juce::MemoryBlock data;
    juce::int64 tooLarge = 0;
    if (!ImportFile::Load(file, data, static_cast<size_t>(maxFileBytes), &tooLarge))
    {
        if (why != nullptr)
            *why = file.getFullPathName().toStdString() + " was not imported: "
                   + (tooLarge > 0 ? TooLargeText(tooLarge) : std::string("it can not be read")) + ".";
        return false;
    }
    Read(static_cast<const char*>(data.getData()), data.getSize(), progress);
    // The plot is read: its memory goes before the program is made.
    text = nullptr;
    size = 0;
    if (tooManyPoints)
    {
        if (why != nullptr) *why = file.getFullPathName().toStdString() + " was not imported: " + TooManyPointsText() + ".";
        return false;
    }
    return true;
}

void HPGL2GCode::Read(const char* data, size_t length, Progress progress)
{
    text = data;
    size = length;
    pos = 0;
    lineCursor = 0;
    lineAtCursor = 1;
    stopKnown = false;
    refused.clear();
    refusedCount = 0;
    pathPoints = 0;
    tooManyPoints = false;
    initialised = false;
    FullDefaults();
    auto last = juce::Time::getMillisecondCounter();
    unsigned turn = 0;
    while (pos < size)
    {
        if ((++turn & 4095) == 0 && writer.externalStop != nullptr && writer.externalStop->load()) break;
        if (progress != nullptr)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now - last > 100)
            {
                progress(static_cast<double>(pos) / static_cast<double>(size));
                last = now;
            }
        }
        const char c = text[pos];
        if (c < 'A' || c > 'Z')
        {
            ++pos;
            continue;
        }
        const char next = pos + 1 < size ? text[pos + 1] : 0;
        if (!initialised)
        {
            // Everything before the first IN is ignored, one letter at a time.
            if (c == 'I' && next == 'N')
            {
                initialised = true;
                FullDefaults();
                pos += 2;
            }
            else
                ++pos;
            continue;
        }
        std::string m{ c, next };
        pos += pos + 1 < size ? 2 : 1;
        Execute(m);
        if (pathPoints + polygon.size() + stroke.size() > pointLimit)
        {
            // Polygon circles make 73 points of six characters: a plot of
            // them alone would take many times the memory of its size.
            tooManyPoints = true;
            break;
        }
    }
}

bool HPGL2GCode::NumericParameters(std::vector<double>& items, bool& whole, bool& gap)
{
    items.clear();
    whole = true;
    gap = false;
    std::string item;
    // A comma separates two numbers: one with none before it (since the
    // start or the last comma) or none after it leaves a parameter empty.
    bool commaOpen = false;
    auto endItem = [&]() {
        if (item.empty()) return;
        items.push_back(ItemValue(item, whole));
        item.clear();
        commaOpen = false;
    };
    while (pos < size && !IsLineEnd(text[pos]) && IsNumericChar(text[pos]))
    {
        const char c = text[pos++];
        if (c == ' ' || c == ',')
        {
            endItem();
            if (c == ',')
            {
                gap = gap || commaOpen || items.empty();
                commaOpen = true;
            }
        }
        else
            item += c;
    }
    if (!item.empty())
    {
        // An exponent ("1e12") is no plotter number: taken with the rest
        // of it, the instruction is refused, and "E1" is no instruction.
        if (pos < size && (text[pos] == 'e' || text[pos] == 'E'))
        {
            whole = false;
            ++pos;
            if (pos < size && (text[pos] == '+' || text[pos] == '-')) ++pos;
            while (pos < size && text[pos] >= '0' && text[pos] <= '9') ++pos;
        }
        endItem();
    }
    gap = gap || commaOpen;
    // Also right after the instruction: "PDnan" holds no number at all.
    if (pos < size && GluedToNumber(text[pos]))
    {
        whole = false;
        while (pos < size && GluedToNumber(text[pos])) ++pos;
    }
    return !items.empty();
}

void HPGL2GCode::Refuse(const std::string& m, size_t start, const char* why)
{
    if (++refusedCount > maxRefusedListed) return;
    std::string shown = m;
    for (size_t k = start; k < pos && k < start + 40; ++k) shown += text[k] >= 32 && text[k] < 127 ? text[k] : '?';
    if (pos > start + 40) shown += "...";
    refused.push_back(std::string(why) + ": " + shown + "; line " + std::to_string(LineAt()));
}

int HPGL2GCode::LineAt()
{
    // Counted on from the last question: the scan only moves on.
    const size_t to = std::min(pos, size);
    if (to < lineCursor)
    {
        lineCursor = 0;
        lineAtCursor = 1;
    }
    for (; lineCursor < to; ++lineCursor) lineAtCursor += text[lineCursor] == '\n';
    return lineAtCursor;
}

void HPGL2GCode::SkipText(bool label)
{
    // A label ends at the label terminator (ETX) as well.
    while (pos < size && !IsLineEnd(text[pos]))
    {
        const char c = text[pos++];
        if (c == ';' || (label && c == 3)) break;
    }
}

void HPGL2GCode::SkipUnknown(const std::string& m)
{
    ++unknown[m];
    // The end of the statement, looked for once: a file of unknown
    // instructions without a ";" ("ININI...") would look for it again from
    // each, over the rest of the file.
    if (stopKnown && stopAt < pos) stopKnown = false;
    if (!stopKnown)
    {
        stopAt = pos;
        while (stopAt < size && !IsLineEnd(text[stopAt]) && text[stopAt] != ';') ++stopAt;
        stopKnown = true;
    }
    const size_t k = stopAt;
    if (k < size && text[k] == ';')
        pos = k + 1;
    else
        while (pos < size && !IsLineEnd(text[pos]) && IsNumericChar(text[pos])) ++pos;
}

void HPGL2GCode::Execute(const std::string& m)
{
    std::vector<double> p;
    if (m == "IN") { initialised = true; FullDefaults(); return; }
    if (m == "ZZ" || m == "TC" || m == "SF" || m == "LB") { SkipText(m == "LB"); return; }
    if (NothingRead().count(m) != 0) return;
    const bool known = NumericNoEffect().count(m) != 0 || m == "DF" || m == "IP" || m == "IR" || m == "SC"
                       || m == "SP" || m == "PU" || m == "PD" || m == "PA" || m == "PR" || m == "CI" || m == "AA"
                       || m == "AR" || m == "RA" || m == "EA" || m == "RR" || m == "ER" || m == "WG" || m == "EW"
                       || m == "PM" || m == "EP" || m == "FP" || m == "RO" || m == "PS";
    if (!known) { SkipUnknown(m); return; }
    const size_t start = pos;
    bool whole = true, gap = false;
    NumericParameters(p, whole, gap);
    if ((!whole || gap) && NumericNoEffect().count(m) == 0)
    {
        // Carried out with a number read in part, as 0 or without the one
        // left empty it would draw another shape, or move the pen
        // elsewhere: refused with its line.
        Refuse(m, start, !whole ? "instruction with a number that is not read whole, not carried out"
                                : "instruction with an empty parameter, not carried out");
        // The pen still goes up: left down, every later move would cut.
        if (m == "PU") PenUp({});
        return;
    }
    const size_t n = p.size();
    const bool penMove = m == "PU" || m == "PD" || m == "PA" || m == "PR";
    // The pairs are drawn, as a plotter draws them; the lone last number
    // has no partner to move with.
    if (penMove && n % 2 == 1)
        Refuse(m, start, "pen move with an odd number of coordinates, its last number not carried out");
    if (m == "DF") PartialDefaults();
    else if (m == "IP") InputWindow(p, false);
    else if (m == "IR") InputWindow(p, true);
    else if (m == "SC") Scale(p);
    else if (m == "SP") { if (n >= 1) pen = Rounded(p[0]); }
    else if (m == "PU") PenUp(p);
    else if (m == "PD") { penDown = true; PenMoves(p); dotPending = n == 0; }
    else if (m == "PA") { relative = false; PenMoves(p); }
    else if (m == "PR") { relative = true; PenMoves(p); }
    else if (m == "CI") Circle(p);
    else if (m == "AA" || m == "AR") Arc(p, m == "AR");
    else if (m == "RA" || m == "EA" || m == "RR" || m == "ER") Rectangle(p, m == "RR" || m == "ER");
    else if (m == "WG" || m == "EW") polygon.clear();
    else if (m == "PM")
    {
        const int mode = n > 0 ? Rounded(p[0]) : 0;
        if (mode == 0) { polygonMode = true; polygon.clear(); }
        else if (mode == 1) polygonMode = true;
        else if (mode == 2) polygonMode = false;
    }
    else if (m == "EP" || m == "FP")
    {
        if (!polygon.empty()) AddPath(polygon);
        polygon.clear();
    }
    else if (m == "RO")
    {
        const int angle = n > 0 ? Rounded(p[0]) : 0;
        // Kept within a turn: added up unbounded it would overflow.
        rotation = paper.x > paper.y ? angle : (rotation + angle) % 360;
        if (rotation < 0) rotation += 360;
    }
    else if (m == "PS" && n == 2)
    {
        // Kept in plotter units, as IN sets it and IP, IR and RO use it.
        paper = P2{ std::round(p[0] / unitsPerInch) * unitsPerInch, std::round(p[1] / unitsPerInch) * unitsPerInch };
        if (std::round(p[1] / unitsPerInch) > std::round(p[0] / unitsPerInch)) rotation = 90;
    }
}

std::string HPGL2GCode::TooManyPointsText() const
{
    return "its drawing holds more than " + std::to_string(pointLimit) + " points, more than a plot may hold";
}

juce::StringArray HPGL2GCode::Notes() const
{
    juce::StringArray notes;
    if (tooManyPoints) notes.add("HPGL: the plot was read only in part: " + juce::String(TooManyPointsText()));
    if (!unknown.empty())
    {
        juce::String list;
        int shown = 0;
        for (const auto& u : unknown)
        {
            if (++shown > 50) { list << ", ..."; break; }
            if (list.isNotEmpty()) list << ", ";
            // Mnemonics come from the file: only printable characters go out.
            juce::String name;
            for (char ch : u.first) name << (ch >= 32 && ch < 127 ? juce::String::charToString(ch) : juce::String("?"));
            list << name << " (" << u.second << ")";
        }
        notes.add("HPGL: unknown instructions skipped: " + list);
    }
    for (const std::string& r : refused) notes.add("HPGL: " + juce::String(r));
    if (refusedCount > static_cast<int>(refused.size()))
        notes.add("HPGL: " + juce::String(refusedCount - static_cast<int>(refused.size()))
                  + " more instructions not carried out (whole): a number not read whole, an empty parameter or "
                    "an odd number of coordinates");
    if (rejectedScales > 0)
        notes.add("HPGL: " + juce::String(rejectedScales) + " SC with an empty user window ignored");
    return notes;
}

void HPGL2GCode::Convert(const ImportCADOptions& o, ImportLineSink& out)
{
    CadProgram::Write(writer, o, out, true, Notes());
}
