// The group reader of the DXF importer: splits the text into code / value
// pairs, checks them and hands them to dxflib one by one.
//
// The plain entities (POINT, LINE, ARC, CIRCLE), the bulk of a large
// drawing, are taken from their groups here, with dxflib's own defaults and
// number conversion, and go to the same callbacks: dxflib's reading of a
// value through a string stream costs more than all the rest of the import.
// dxflib still sees every other entity and every boundary, so its state
// (blocks, polylines, attributes) follows the file as before.
#include "core/FileUtil.h"
#include "import/Dxf2GCode.h"
#include <dxflib/dl_dxf.h>
#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <juce_core/juce_core.h>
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
    // A number is the whole value, in the form dxflib reads whole: blanks,
    // a sign, digits with at most one point, an exponent, blanks. "1" NUL
    // "0.0", "1 2" or "0x10" is no number, not the 1 or the 0 at its start.
    const size_t n = text.size();
    size_t i = 0;
    const auto blank = [&](size_t k) { return text[k] == ' ' || text[k] == '\t'; };
    const auto digit = [&](size_t k) { return text[k] >= '0' && text[k] <= '9'; };
    while (i < n && blank(i)) ++i;
    const size_t begin = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    for (; i < n && digit(i); ++i) ++digits;
    if (i < n && text[i] == '.')
        for (++i; i < n && digit(i); ++i) ++digits;
    if (digits == 0) return false;
    bool exponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        exponent = true;
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t e = 0;
        for (; i < n && digit(i); ++i) ++e;
        if (e == 0) return false;
    }
    const size_t end = i;
    while (i < n && blank(i)) ++i;
    if (i != n) return false;
    // Plain decimals of ordinary length are finite; only the others need
    // the conversion.
    if (!exponent && end - begin < 64) return true;
    errno = 0;
    const double v = std::strtod(text.c_str() + begin, nullptr);
    return std::isfinite(v) && errno != ERANGE;
}

bool ParseCode(const std::string& text, int& code)
{
    // The usual form, a few digits between blanks, without strtol; the
    // rest (signs, other white space, long digit runs) as strtol reads it.
    {
        const char* t = text.data();
        const size_t n = text.size();
        size_t i = 0;
        while (i < n && (t[i] == ' ' || t[i] == '\t')) ++i;
        size_t d = i;
        int v = 0;
        while (d < n && d - i < 5 && t[d] >= '0' && t[d] <= '9') v = v * 10 + (t[d++] - '0');
        size_t j = d;
        while (j < n && (t[j] == ' ' || t[j] == '\t')) ++j;
        if (d > i && d - i <= 4 && j == n)
        {
            if (v > 1071) return false;
            code = v;
            return true;
        }
    }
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

/// Feeds dxflib from a piece of memory without copying it into a stream.
class Dxf2GCode::GroupFeed : public std::streambuf
{
public:
    GroupFeed() : in(this) {}
    /// Runs dxflib's group reader over every group of `text` ("code\nvalue\n"...).
    void Read(DL_Dxf& dxf, DL_CreationInterface* adapter, const std::string& text, int groups)
    {
        char* b = const_cast<char*>(text.data());
        setg(b, b, b + text.size());
        in.clear();
        for (int k = 0; k < groups; ++k) dxf.readDxfGroups(in, adapter);
    }

private:
    std::istream in;
};

/// The lines of a drawing, without their ends (and the carriage returns
/// before them): from memory, or read from a file a piece at a time, so that
/// a large drawing is never held whole. A line longer than the piece is
/// collected whole.
class Dxf2GCode::LineSource
{
public:
    LineSource(const char* text, size_t size) : data(text), total(size), end(size) {}
    LineSource(juce::InputStream& input, size_t size) : total(size), in(&input), piece(pieceSize) { data = piece.data(); }

    /// The next line; false at the end of the data.
    bool Next(std::string& line)
    {
        bool collected = false;
        for (;;)
        {
            const char* b = data + begin;
            const size_t n = end - begin;
            const void* lf = n > 0 ? std::memchr(b, '\n', n) : nullptr;
            if (lf != nullptr || (in == nullptr || ended))
            {
                if (lf == nullptr && n == 0 && !collected) return false;
                const size_t length = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - b) : n;
                const size_t used = lf != nullptr ? length + 1 : length;
                begin += used;
                consumed += used;
                if (collected)
                {
                    long_.append(b, length);
                    size_t keep = long_.size();
                    while (keep > 0 && long_[keep - 1] == '\r') --keep;
                    line.assign(long_, 0, keep);
                    long_.clear();
                    return true;
                }
                size_t keep = length;
                while (keep > 0 && b[keep - 1] == '\r') --keep;
                line.assign(b, keep);
                return true;
            }
            // The piece ends inside a line: its start goes to the front
            // (or, filling the whole piece, into the long line) and the
            // next piece of the file after it.
            if (n == piece.size())
            {
                long_.append(b, n);
                collected = true;
                consumed += n;
                begin = end = 0;
            }
            else
            {
                std::memmove(piece.data(), b, n);
                begin = 0;
                end = n;
            }
            const int got = in->read(piece.data() + end, static_cast<int>(piece.size() - end));
            if (got <= 0)
            {
                ended = true;
                failed = !in->isExhausted();
            }
            else
                end += static_cast<size_t>(got);
        }
    }
    /// Bytes passed so far, and all (as the file's size said when opened).
    size_t Consumed() const { return consumed; }
    size_t Total() const { return std::max(total, consumed); }
    /// Reading the file broke off before its end.
    bool Failed() const { return failed; }

private:
    static constexpr size_t pieceSize = 256 * 1024;
    const char* data = nullptr;
    size_t total = 0;
    juce::InputStream* in = nullptr;
    std::vector<char> piece;
    size_t begin = 0, end = 0, consumed = 0;
    bool ended = false, failed = false;
    std::string long_;
};

namespace
{
enum PlainKind { notPlain, plainPoint, plainLine, plainArc, plainCircle };

int PlainKindOf(const std::string& type)
{
    if (type == "LINE") return plainLine;
    if (type == "ARC") return plainArc;
    if (type == "CIRCLE") return plainCircle;
    if (type == "POINT") return plainPoint;
    return notPlain;
}

/// The codes of the values a plain entity is made of, in slot order.
constexpr int plainCodes[] = { 10, 20, 30, 11, 21, 31, 40, 50, 51, 210, 220, 230 };

int PlainSlot(int code)
{
    for (int k = 0; k < static_cast<int>(sizeof(plainCodes) / sizeof(plainCodes[0])); ++k)
        if (plainCodes[k] == code) return k;
    return -1;
}

/// Groups dxflib keeps as values of a plain entity and does nothing else
/// with: a 0 or 9 group ends an entity in dxflib, 999 is a comment and
/// 1000 and up are extended data.
bool StoredCode(int code)
{
    return code != 0 && code != 9 && code < 999;
}

/// A value that FiniteNumber took as a plain decimal: converted as dxflib
/// converts it (a stream read, the longest number at the start, 0 when
/// there is none), without the stream.
bool PlainDecimal(const std::string& text)
{
    if (text.empty() || text.size() >= 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ')) return false;
    return true;
}
}

int Dxf2GCode::PlainInt(const std::string& text)
{
    // As dxflib reads an integer group (the number at the start, 0 without
    // one, cut to an int), so that the entity reads the same either way.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

double Dxf2GCode::PlainReal(DL_Dxf& dxf, const std::string& text)
{
    if (!PlainDecimal(text)) return dxf.toReal(text);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p == ' ') ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::fixed);
    return r.ec == std::errc() ? v : 0.0;
}

void Dxf2GCode::BeginEntity(const std::string& type, long line)
{
    lastType = entityType;
    lastLine = entityLine;
    lastCodes = entityCodes;
    lastBad = entityBad;
    entityType = type;
    entityLine = line;
    entityCodes.reset();
    entityBad = false;
}

void Dxf2GCode::FinishPlain()
{
    // As dxflib completes an entity: its attributes and extrusion first,
    // then the callback with every value that is missing at its default.
    const auto value = [this](int code, double def) {
        const int slot = PlainSlot(code);
        return (plainHas >> slot) & 1u ? plainValues[slot] : def;
    };
    DL_Attributes attributes(plainHasLayer ? plainLayer : std::string("0"), 256, -1, -1, "BYLAYER");
    attributes.setInPaperSpace(plainPaper);
    setAttributes(attributes);
    setExtrusion(value(210, 0.0), value(220, 0.0), value(230, 1.0), value(30, 0.0));
    switch (plainKind)
    {
    case plainPoint: addPoint(DL_PointData(value(10, 0), value(20, 0), value(30, 0))); break;
    case plainLine:
        addLine(DL_LineData(value(10, 0), value(20, 0), value(30, 0), value(11, 0), value(21, 0), value(31, 0)));
        break;
    case plainArc:
        addArc(DL_ArcData(value(10, 0), value(20, 0), value(30, 0), value(40, 0), value(50, 0), value(51, 0)));
        break;
    case plainCircle: addCircle(DL_CircleData(value(10, 0), value(20, 0), value(30, 0), value(40, 0))); break;
    default: break;
    }
    plainKind = notPlain;
}

void Dxf2GCode::Read(const char* data, size_t size, Progress progress)
{
    LineSource lines(data, size);
    ReadLines(lines, progress);
}

bool Dxf2GCode::ReadFile(const juce::File& file, Progress progress, std::string* /*why: the drawing says its own*/)
{
    // Only a regular file: a FIFO in its place would hold the importer.
    if (!FileUtil::IsRegularFile(file.getFullPathName().toStdString())) return false;
    juce::FileInputStream in(file);
    if (!in.openedOk()) return false;
    LineSource lines(in, static_cast<size_t>(std::max<juce::int64>(0, in.getTotalLength())));
    ReadLines(lines, progress);
    return !lines.Failed();
}

void Dxf2GCode::ReadLines(LineSource& lines, Progress progress)
{
    // One pass: each group is split and checked, then either kept for a
    // plain entity or handed to dxflib, while the entity bookkeeping follows
    // along. Notes about the file's structure (a broken group, a missing
    // end) come first, as the reading of the whole file found them.
    juce::StringArray structure;
    long line = 0;
    long groupCount = 0;
    bool sawEof = false, skipping = false, stopped = false, halted = false, countType = false, ignoredPaper = false;
    std::string codeText, value, type, feedText;
    DL_Dxf dxf;
    {
        // dxflib sets up its reader state only in its whole-file reader:
        // run that once on nothing before reading group by group.
        std::istringstream nothing;
        dxf.in(nothing, this);
    }
    GroupFeed feed;
    // dxflib's entity in progress is an empty stand-in for plain entities:
    // a run of them needs only one.
    bool dxflibIdle = false;
    plainKind = notPlain;
    auto handOver = [&](int code, const std::string& v, long groupLine) {
        feedText.clear();
        feedText += std::to_string(code);
        feedText += '\n';
        feedText += v;
        feedText += '\n';
        try
        {
            feed.Read(dxf, this, feedText, 1);
        }
        catch (const std::exception& e)
        {
            AddNote(juce::String("DXF line ") + juce::String(groupLine) + ": " + Printable(e.what()) + "; reading stopped");
            halted = true;
        }
    };
    // A plain entity that turns out to need dxflib after all (a group that
    // dxflib treats specially) is handed over whole: its type, then its groups.
    auto demote = [&]() {
        const long entityStart = entityLine;
        plainKind = notPlain;
        dxflibIdle = false;
        std::string text = std::string("0\n") + entityType + "\n" + plainText;
        try
        {
            feed.Read(dxf, this, text, plainGroups + 1);
        }
        catch (const std::exception& e)
        {
            AddNote(juce::String("DXF line ") + juce::String(entityStart) + ": " + Printable(e.what()) + "; reading stopped");
            halted = true;
        }
    };
    auto last = juce::Time::getMillisecondCounter();
    auto group = [&](int code, const std::string& v, long groupLine) {
        ++groupCount;
        if (halted) return;
        if (code == 0)
        {
            BeginEntity(v, groupLine);
            if (plainKind != notPlain) FinishPlain();
            const int kind = PlainKindOf(v);
            if (kind != notPlain)
            {
                if (!dxflibIdle)
                {
                    handOver(0, "_PLAIN_ENTITY_", groupLine);
                    dxflibIdle = true;
                }
                plainKind = kind;
                plainHas = 0;
                plainHasLayer = false;
                plainPaper = false;
                plainText.clear();
                plainGroups = 0;
            }
            else
            {
                dxflibIdle = false;
                handOver(code, v, groupLine);
            }
        }
        else
        {
            entityCodes.set(static_cast<size_t>(code));
            if (plainKind != notPlain && !StoredCode(code)) demote();
            if (halted) return;
            if (plainKind == notPlain)
            {
                handOver(code, v, groupLine);
                return;
            }
            plainText += std::to_string(code);
            plainText += '\n';
            plainText += v;
            plainText += '\n';
            ++plainGroups;
            if (code == 8)
            {
                plainLayer = v;
                plainHasLayer = true;
            }
            else if (code == 67)
                plainPaper = PlainInt(v) != 0;
            else if (IsRealCode(code))
            {
                const int slot = PlainSlot(code);
                if (slot >= 0)
                {
                    plainValues[slot] = PlainReal(dxf, v);
                    plainHas |= 1u << slot;
                }
            }
        }
        if ((groupCount & 1023) == 0)
        {
            if (writer.externalStop != nullptr && writer.externalStop->load()) halted = true;
            if (progress != nullptr)
            {
                const auto now = juce::Time::getMillisecondCounter();
                if (now - last > 100)
                {
                    progress(static_cast<double>(lines.Consumed()) / static_cast<double>(lines.Total()));
                    last = now;
                }
            }
        }
    };
    // The notes of the entities go after the notes about the structure:
    // collected apart, joined at the end.
    juce::StringArray entityNotes;
    int entityDropped = 0;
    std::swap(entityNotes, notes);
    std::swap(entityDropped, droppedNotes);
    auto structureNote = [&](const juce::String& text) { structure.add(text); };
    while (lines.Next(codeText))
    {
        ++line;
        int code = 0;
        if (!ParseCode(codeText, code))
        {
            structureNote(juce::String("DXF line ") + juce::String(line) + ": \""
                          + Printable(Trimmed(codeText).substr(0, 40)) + "\" is not a group code; reading stopped");
            stopped = true;
            break;
        }
        if (!lines.Next(value))
        {
            structureNote(juce::String("DXF line ") + juce::String(line) + ": group code without a value; reading stopped");
            stopped = true;
            break;
        }
        ++line;
        if (code == 0 || code == 9) value = Trimmed(value);
        if (code == 0)
        {
            // Counted before the next entity reaches dxflib: the block it
            // was read in is still the current one.
            if (skipping) IgnoredEntity(type, ignoredPaper);
            ignoredPaper = false;
            type = value;
            skipping = IgnoredTypes().count(value) != 0;
            countType = type == "LWPOLYLINE" || type == "SPLINE";
        }
        else
        {
            if (skipping)
            {
                if (code == 67) ignoredPaper = PlainInt(Trimmed(value)) != 0;
                continue;
            }
            if (IsRealCode(code) && !FiniteNumber(value))
            {
                // Counts as missing, and makes the entity unusable.
                entityBad = true;
                continue;
            }
            if (countType && IsCountCode(type, code))
            {
                // Every item takes at least one more group: a count beyond the
                // groups left in the file only makes dxflib allocate for nothing.
                const long left = static_cast<long>((lines.Total() - lines.Consumed()) / 4) + 1;
                if (std::atol(value.c_str()) > left) value = std::to_string(left);
            }
        }
        // dxflib reads lines into buffers of its own size.
        if (value.size() > maxValueLength) value.resize(maxValueLength);
        for (char& ch : value)
            if (ch == 0) ch = ' ';
        group(code, value, line - 1);
        if (code == 0 && value == "EOF")
        {
            sawEof = true;
            break;
        }
    }
    if (skipping) IgnoredEntity(type, ignoredPaper);
    if (groupCount > 0 && !sawEof)
    {
        // dxflib completes an entity at the next 0 group: a file cut short
        // must not lose its last one.
        group(0, "EOF", line + 1);
        structureNote("DXF: the file ends without its EOF marker; what was read is imported");
    }
    if (groupCount == 0 && !stopped) structureNote("DXF: the file holds no DXF data");
    std::swap(entityNotes, notes);
    std::swap(entityDropped, droppedNotes);
    for (const juce::String& n : structure) AddNote(n);
    for (const juce::String& n : entityNotes) AddNote(n);
    droppedNotes += entityDropped;
}
