// The group reader of the DXF importer: splits the text into code / value
// pairs, checks them and hands them to dxflib one by one.
#include "import/Dxf2GCode.h"
#include <dxflib/dl_dxf.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace
{
/// Longer values are cut: dxflib reads lines into buffers of 1024 bytes.
constexpr size_t maxValueLength = 1000;

/// Entities nothing is made of: their groups are not handed to dxflib, so
/// none of its parsers for them (hatch loops, dimension, leader and image
/// data, objects) ever runs on their data.
const std::unordered_set<std::string>& IgnoredTypes()
{
    static const std::unordered_set<std::string> types{
        "TEXT",  "MTEXT",  "ATTRIB", "ATTDEF",   "DIMENSION", "LEADER",   "HATCH",      "IMAGE",   "IMAGEDEF",
        "SOLID", "TRACE",  "3DFACE", "XLINE",    "RAY",       "XRECORD",  "DICTIONARY", "VIEWPORT", "MLINE",
        "TOLERANCE", "WIPEOUT", "REGION", "3DSOLID", "BODY", "OLE2FRAME", "ARC_DIMENSION", "MULTILEADER"
    };
    return types;
}

/// A real value: only a whole, finite number counts.
bool IsRealCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239)
           || (code >= 1010 && code <= 1059);
}

bool FiniteNumber(const std::string& text)
{
    // Plain decimals of ordinary length are finite numbers; only the others
    // (exponents, words, very long digit runs) need the full conversion.
    if (!text.empty() && text.size() < 64)
    {
        bool plain = true, digit = false;
        for (char c : text)
        {
            if (c >= '0' && c <= '9') digit = true;
            else if (c != '.' && c != '-' && c != '+' && c != ' ') { plain = false; break; }
        }
        if (plain && digit)
        {
            const size_t sign = text.find_first_of("+-");
            const size_t firstDigit = text.find_first_of("0123456789.");
            const bool oneSign = sign == std::string::npos || (sign < firstDigit && text.find_first_of("+-", sign + 1) == std::string::npos);
            const size_t point = text.find('.');
            if (oneSign && (point == std::string::npos || text.find('.', point + 1) == std::string::npos)) return true;
        }
    }
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == 0 && std::isfinite(v) && errno != ERANGE;
}

bool ParseCode(const std::string& text, int& code)
{
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < 0 || v > 1071) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != 0) return false;
    code = static_cast<int>(v);
    return true;
}

/// The next line without its end; false at the end of the data.
bool NextLine(const char* data, size_t size, size_t& pos, std::string& line)
{
    if (pos >= size) return false;
    const void* lf = std::memchr(data + pos, '\n', size - pos);
    size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
    const size_t next = end + 1;
    while (end > pos && (data[end - 1] == '\r')) --end;
    line.assign(data + pos, end - pos);
    pos = next;
    return true;
}

std::string Trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

/// The codes that announce how many items (and so how much memory) dxflib
/// allocates for the entity being read.
bool IsCountCode(const std::string& type, int code)
{
    if (type == "LWPOLYLINE") return code == 90;
    if (type == "SPLINE") return code == 72 || code == 73 || code == 74;
    return false;
}
}

void Dxf2GCode::BeginEntity(const std::string& type, long line)
{
    lastType = entityType;
    lastLine = entityLine;
    lastCodes = entityCodes;
    entityType = type;
    entityLine = line;
    entityCodes.reset();
}

void Dxf2GCode::Read(const char* data, size_t size, Progress progress)
{
    // First pass: split, check and filter the groups into a clean text that
    // dxflib can read one group per call (its handlers read the group from
    // its own reader, so groups cannot be handed to it one by one).
    struct Group
    {
        int code;
        long line;
    };
    std::vector<Group> groups;
    std::vector<std::string> types;
    std::string clean;
    clean.reserve(size + 16);
    size_t pos = 0;
    long line = 0;
    bool sawEof = false, skipping = false, stopped = false;
    std::string codeText, value, type;
    while (NextLine(data, size, pos, codeText))
    {
        ++line;
        int code = 0;
        if (!ParseCode(codeText, code))
        {
            AddNote(juce::String("DXF line ") + juce::String(line) + ": \""
                    + Printable(Trimmed(codeText).substr(0, 40)) + "\" is not a group code; reading stopped");
            stopped = true;
            break;
        }
        if (!NextLine(data, size, pos, value))
        {
            AddNote(juce::String("DXF line ") + juce::String(line) + ": group code without a value; reading stopped");
            stopped = true;
            break;
        }
        ++line;
        if (code == 0 || code == 9) value = Trimmed(value);
        if (code == 0)
        {
            type = value;
            skipping = IgnoredTypes().count(value) != 0;
            types.push_back(value);
        }
        else
        {
            if (skipping) continue;
            if (IsRealCode(code) && !FiniteNumber(value)) continue;   // counts as missing
            if (IsCountCode(type, code))
            {
                // Every item takes at least one more group: a count beyond the
                // groups left in the file only makes dxflib allocate for nothing.
                const long left = static_cast<long>((size - pos) / 4) + 1;
                if (std::atol(value.c_str()) > left) value = std::to_string(left);
            }
        }
        // dxflib reads lines into buffers of its own size.
        if (value.size() > maxValueLength) value.resize(maxValueLength);
        for (char& ch : value)
            if (ch == 0) ch = ' ';
        clean += std::to_string(code);
        clean += '\n';
        clean += value;
        clean += '\n';
        groups.push_back(Group{ code, line - 1 });
        if (code == 0 && value == "EOF")
        {
            sawEof = true;
            break;
        }
    }
    if (groups.empty())
    {
        if (!stopped) AddNote("DXF: the file holds no DXF data");
        return;
    }
    if (!sawEof)
    {
        // dxflib completes an entity at the next 0 group: a file cut short
        // must not lose its last one.
        clean += "0\nEOF\n";
        groups.push_back(Group{ 0, line + 1 });
        types.push_back("EOF");
        AddNote("DXF: the file ends without its EOF marker; what was read is imported");
    }
    // Second pass: dxflib reads the clean text group by group while the
    // entity bookkeeping follows along.
    DL_Dxf dxf;
    {
        // dxflib sets up its reader state only in its whole-file reader:
        // run that once on nothing before reading group by group.
        std::istringstream nothing;
        dxf.in(nothing, this);
    }
    std::istringstream stream(clean);
    size_t typeIndex = 0;
    auto last = juce::Time::getMillisecondCounter();
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const Group& g = groups[i];
        if (g.code == 0) BeginEntity(types[typeIndex++], g.line);
        else entityCodes.set(static_cast<size_t>(g.code));
        try
        {
            dxf.readDxfGroups(stream, this);
        }
        catch (const std::exception& e)
        {
            AddNote(juce::String("DXF line ") + juce::String(g.line) + ": " + Printable(e.what()) + "; reading stopped");
            break;
        }
        if ((i & 1023) == 0 && writer.externalStop != nullptr && writer.externalStop->load()) break;
        if (progress != nullptr && (i & 1023) == 0)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now - last > 100)
            {
                progress(static_cast<double>(i) / static_cast<double>(groups.size()));
                last = now;
            }
        }
    }
}
