#include "import/gerber/Gerber2GCode.h"
#include "core/FileUtil.h"
#include "import/gerber/GerberApertureMacro.h"
#include "import/ImportFile.h"
#include "import/ImportNumber.h"
#include "import/ImportInstances.h"
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

std::string StripPercent(std::string s)
{
    s = Trim(s);
    size_t a = 0, b = s.size();
    while (a < b && s[a] == '%') ++a;
    while (b > a && s[b - 1] == '%') --b;
    return Trim(s.substr(a, b - a));
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

/// An item that begins with its arc offset ("I-500J0D01", written after a
/// modal G02/G03 by older tools) is a coordinate item; the extended commands
/// that begin with I or J ("IJA..", "IPPOS", "IR90") have a letter there.
bool CoordinateOffset(const std::string& item)
{
    if (item.size() < 2 || (item[0] != 'I' && item[0] != 'J')) return false;
    const char c = item[1];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

/// The statement without line breaks (a word may be broken across lines).
std::string Joined(const char* text, size_t length)
{
    std::string s;
    s.reserve(length);
    for (size_t k = 0; k < length; ++k)
        if (text[k] != '\n' && text[k] != '\r') s += text[k];
    return Trim(s);
}

bool HasControlByte(const std::string& s)
{
    for (const char c : s)
        if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7f) return true;
    return false;
}

int CountLines(const char* text, size_t length)
{
    int n = 0;
    for (size_t k = 0; k < length; ++k) n += text[k] == '\n';
    return n;
}
}

// ---- number reading

bool Gerber2GCode::ParseInt(const std::string& text, size_t pos, long& value, size_t& after)
{
    if (text.empty() || pos >= text.size()) return false;
    size_t k = pos;
    {
        // The usual code, digits alone, read in place.
        long plain = 0;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9' && k - pos < 18) plain = plain * 10 + (text[k++] - '0');
        const bool ends = k == text.size() || !(std::isdigit(static_cast<unsigned char>(text[k])) || text[k] == '+' || text[k] == '-');
        if (ends && k > pos)
        {
            value = plain;
            after = k;
            return true;
        }
        k = pos;
    }
    while (k < text.size() && (std::isdigit(static_cast<unsigned char>(text[k])) || text[k] == '+' || text[k] == '-')) ++k;
    const std::string run = text.substr(pos, k - pos);
    errno = 0;
    const long v = std::strtol(run.c_str(), nullptr, 10);
    // Beyond the range the code is meaningless: 0 matches no aperture and no G code.
    value = errno == ERANGE ? 0 : v;
    after = k;
    return true;
}

bool Gerber2GCode::ParseNumber(const std::string& text, size_t pos, int minLength, double& value, size_t& after)
{
    if (text.empty() || pos >= text.size()) return false;
    {
        // The usual coordinate, a sign and up to 15 digits without blanks,
        // read in place: the value the padded run below gives for it.
        size_t k = pos;
        const bool negative = text[k] == '-';
        if (negative || text[k] == '+') ++k;
        long long whole = 0;
        const size_t first = k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9' && k - first < 16)
        {
            whole = whole * 10 + (text[k] - '0');
            ++k;
        }
        size_t digits = k - first;
        const char c = k < text.size() ? text[k] : 'D';
        const bool ends = !(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == ' ' || c == '\t');
        if (ends && digits >= 1 && digits <= 15)
        {
            for (; minLength > 0 && digits < static_cast<size_t>(minLength) && digits < 15; ++digits) whole *= 10;
            if (minLength <= 0 || digits >= static_cast<size_t>(minLength))
            {
                value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
                after = k;
                return true;
            }
        }
    }
    std::string run;
    size_t k = pos;
    for (; k < text.size(); ++k)
    {
        const char c = text[k];
        if (c == ' ' || c == '\t') continue;
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) break;
        run += c;
    }
    const size_t sign = (!run.empty() && (run[0] == '-' || run[0] == '+')) ? 1 : 0;
    while (minLength > 0 && run.size() - sign < static_cast<size_t>(minLength)) run += '0';
    // Coordinates are runs of up to 15 digits: exact integers in a double,
    // which is what strtod gives for them too.
    const size_t digits = run.size() - sign;
    if (digits >= 1 && digits <= 15)
    {
        long long whole = 0;
        size_t k2 = sign;
        for (; k2 < run.size() && run[k2] >= '0' && run[k2] <= '9'; ++k2) whole = whole * 10 + (run[k2] - '0');
        if (k2 == run.size())
        {
            value = run[0] == '-' ? -static_cast<double>(whole) : static_cast<double>(whole);
            after = k;
            return true;
        }
    }
    value = std::strtod(run.c_str(), nullptr);
    after = k;
    return true;
}

bool Gerber2GCode::WholeNumber(const std::string& text, size_t pos, size_t after)
{
    // Blanks among the digits are the number reader's to skip.
    std::string run;
    for (size_t k = pos; k < after && k < text.size(); ++k)
        if (text[k] != ' ' && text[k] != '\t') run += text[k];
    return ImportNumber::Plain(run) && !ImportNumber::ExponentFollows(text, after);
}

size_t Gerber2GCode::FindAfter(const std::string& text, char c, size_t start)
{
    const size_t at = start < text.size() ? text.find(c, start) : std::string::npos;
    return at == std::string::npos ? std::string::npos : at + 1;
}

// ---- the run

void Gerber2GCode::ResetReader()
{
    interpolation = 0;
    regionMode = false;
    metric = false;
    multiQuadrant = false;
    incremental = false;
    trailingOmitted = false;
    xInt = 2, xDec = 3, yInt = 2, yDec = 3;
    clearPolarity = false;
    dCode = previousD = 0;
    x = y = i = j = previousX = previousY = 0;
    currentAperture = nullptr;
    currentPath = nullptr;
    reportedApertures.clear();
    reportedElements.clear();
    elements.clear();
    apertures.clear();
    macros.clear();
    phases = o.ClearCopperEnabled ? 4 : o.CutModeIsolation ? 2 : 1;
    progressBase = 0;
}

bool Gerber2GCode::Convert(const ImportGerberOptions& options)
{
    juce::MemoryBlock data;
    const juce::File file(options.FileName);
    if (!FileUtil::IsRegularFile(file.getFullPathName().toStdString()) || !ImportFile::Load(file, data)) return false;
    return ConvertText(options, static_cast<const char*>(data.getData()), data.getSize());
}

bool Gerber2GCode::ConvertText(const ImportGerberOptions& options, const char* text, size_t size)
{
    const bool read = Read(options, text, size);
    if (read) BuildLayers();
    WriteProgram();
    // A hook of the import script that failed ended the output at its error
    // line: what was written is no program to run.
    return read && !Failed() && !(externalStop != nullptr && externalStop->load());
}

bool Gerber2GCode::Read(const ImportGerberOptions& options, const char* text, size_t size)
{
    o = options;
    ResetReader();
    Progress(0);
    AddText("%%");
    EndLine();
    return ReadStream(text, size);
}

void Gerber2GCode::WriteProgram()
{
    if (!(externalStop != nullptr && externalStop->load())) Output();
    elements.clear();
    apertures.clear();
    macros.clear();
    currentPath = nullptr;
    currentAperture = nullptr;
    AddText("%%");
    EndLine();
    Progress(0);
}

void Gerber2GCode::Progress(double value)
{
    if (ConverterMessagesInstance != nullptr) ConverterMessagesInstance->Progress(value);
}

bool Gerber2GCode::ReadStream(const char* text, size_t size)
{
    int line = 1;
    size_t k = 0;
    // A board holds a statement for every flash and track: the common one
    // (a word without blanks or line breaks, "X..Y..D01*") is read from the
    // text as it lies, without the copies the general path makes.
    std::string item;
    unsigned statements = 0;
    while (k < size)
    {
        if (externalStop != nullptr && externalStop->load()) return false;
        if ((statements++ & 63) == 0)
        {
            const juce::uint32 now = juce::Time::getMillisecondCounter();
            if (now - lastPost > 100)
            {
                Progress(static_cast<double>(k) / static_cast<double>(size));
                lastPost = now;
            }
        }
        const char c = text[k];
        if (c == '\n') ++line;
        if (static_cast<unsigned char>(c) <= ' ')
        {
            ++k;
            continue;
        }
        size_t end;
        if (c == '%')
        {
            const void* close = k + 1 < size ? std::memchr(text + k + 1, '%', size - k - 1) : nullptr;
            end = close != nullptr ? static_cast<size_t>(static_cast<const char*>(close) - text) + 1 : size;
        }
        else
        {
            end = k;
            bool plain = true;   // no blank or line break before the '*'
            while (end < size && text[end] != '*' && text[end] != '%')
            {
                plain = plain && static_cast<unsigned char>(text[end]) > ' ';
                ++end;
            }
            if (end < size && text[end] == '*')
            {
                if (plain && end > k)
                {
                    // What ProcessLine makes of it: one item, the word itself.
                    item.assign(text + k, end - k);
                    Item(item, line);
                    k = end + 1;
                    continue;
                }
                ++end;
            }
        }
        line += CountLines(text + k, end - k);
        const std::string statement = Joined(text + k, end - k);
        // A control byte inside a statement ("X12\0" "34Y5D01") is a damaged
        // file: read around it, the rest would become another number.
        if (HasControlByte(statement)) Message(";ERROR: Control character in a statement; line:%d", line);
        else if (!statement.empty()) ProcessLine(statement, line);
        k = end;
    }
    // A contour the file leaves open (also without its G37) is reported here.
    EndPath();
    return true;
}

void Gerber2GCode::Message(const char* format, int line)
{
    AddText(format, line);
    EndLine();
}

void Gerber2GCode::Note(const char* format, int line)
{
    AddText(format, line);
    EndNote();
}

bool Gerber2GCode::ProcessLine(const std::string& text, int line)
{
    std::vector<std::string> items;
    const std::string inner = StripPercent(text);
    // A macro body holds "*" of its own; every other block may hold several
    // commands ("%FSLAX24Y24*MOMM*%"), each one item.
    if (StartsWith(text, "%") && StartsWith(inner, "AM")) items.push_back(inner);
    else
    {
        size_t start = 0;
        for (;;)
        {
            const size_t star = text.find('*', start);
            const std::string piece = text.substr(start, star == std::string::npos ? std::string::npos : star - start);
            if (!piece.empty()) items.push_back(piece);
            if (star == std::string::npos) break;
            start = star + 1;
        }
    }
    bool ok = true;
    for (const std::string& raw : items)
    {
        std::string item = StripPercent(raw);
        if (!item.empty() && !Item(item, line)) ok = false;
    }
    return ok;
}

bool Gerber2GCode::Item(std::string& item, int line)
{
    if (StartsWith(item, "G04")) return true;
    // Older writers put several G codes before one coordinate
    // ("G75G03X..Y..I..J..D01"): each is a mode, the coordinates follow.
    while (item[0] == 'G')
    {
        size_t after = 0;
        if (!ParseGCode(item, after, line))
        {
            Message(";ERROR: G; line:%d", line);
            return false;
        }
        item = StripPercent(item.substr(after));
        if (item.empty()) return true;
        if (StartsWith(item, "G04")) return true;
    }
    if (item[0] == 'D' || item[0] == 'X' || item[0] == 'Y' || CoordinateOffset(item))
    {
        // Skipped whole, as if the file did not hold it: its other numbers
        // are no surer than the one that cannot be read.
        if (const CoordinateFault fault = CheckCoordinates(item); fault != CoordinateFault::None)
        {
            CoordinateMessage(fault, item, line);
            if (fault == CoordinateFault::OutOfRange)
            {
                // A D code that great selects an aperture the file cannot
                // have: what follows is drawn with none, not with the last.
                EndPath();
                currentAperture = nullptr;
                previousD = -1;
            }
            return false;
        }
        ParseCoordinates(item);
        DCode(line);
        return true;
    }
    EndPath();
    return Command(item, line);
}

bool Gerber2GCode::ParseGCode(const std::string& item, size_t& after, int)
{
    long g = -1;
    if (item.size() < 2 || !std::isdigit(static_cast<unsigned char>(item[1])) || !ParseInt(item, 1, g, after)) return false;
    switch (g)
    {
    case 1: interpolation = 0; return true;
    case 2: interpolation = 1; return true;
    case 3: interpolation = 2; return true;
    case 4: case 54: case 55: return true;
    case 36: regionMode = true; return true;
    case 37: regionMode = false; return true;
    case 70: metric = false; return true;
    case 71: metric = true; return true;
    case 74: multiQuadrant = false; return true;
    case 75: multiQuadrant = true; return true;
    case 90: incremental = false; return true;
    case 91: incremental = true; return true;
    default: return false;
    }
}

void Gerber2GCode::EndPath()
{
    if (currentPath != nullptr && currentPath->kind == GerberElement::kindRegion && currentPath->GetPointCount() > 0)
    {
        const Point3& first = currentPath->points.front();
        if (currentPath->DistanceToLast(first.x, first.y) > 1e-6)
            Message(";ERROR: Region not closed; line:%d", currentPath->line);
    }
    currentPath = nullptr;
}

void Gerber2GCode::ParseFormat(const std::string& item)
{
    int state = 0;
    for (size_t k = 2; k < item.size(); ++k)
    {
        const char c = item[k];
        switch (c)
        {
        case 'A': incremental = false; state = 0; continue;
        case 'I': incremental = true; state = 0; continue;
        case 'L': trailingOmitted = false; state = 0; continue;
        case 'T': trailingOmitted = true; state = 0; continue;
        case 'N': case 'G': case 'D': case 'M': state = 0; continue;
        case 'X': state = 1; continue;
        case 'Y': state = 3; continue;
        default: break;
        }
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0;
        switch (state)
        {
        case 1: xInt = d; state = 2; break;
        case 2: xDec = d; state = 0; break;
        case 3: yInt = d; state = 4; break;
        case 4: yDec = d; state = 0; break;
        default: break;
        }
    }
}
