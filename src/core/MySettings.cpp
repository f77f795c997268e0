#include "core/MySettings.h"
#include "core/CodePage.h"
#include "core/FileUtil.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

MySettings* MySettingsInstance = nullptr;

namespace
{
bool IsPlainNameStart(juce::juce_wchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsPlainNameChar(juce::juce_wchar c)
{
    return IsPlainNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// An escape is "_x", 1 to 6 hex digits naming a Unicode scalar value, "_".
// Returns its length at `i`, or 0 when there is none.
size_t MatchEscape(const std::vector<juce::juce_wchar>& s, size_t i, juce::juce_wchar& code)
{
    if (i + 3 >= s.size() || s[i] != '_' || s[i + 1] != 'x')
        return 0;
    uint32_t v = 0;
    size_t j = i + 2, digits = 0;
    for (; j < s.size() && digits < 6; ++j, ++digits)
    {
        int h = juce::CharacterFunctions::getHexDigitValue(s[j]);
        if (h < 0) break;
        v = (v << 4) | (uint32_t) h;
    }
    if (digits == 0 || j >= s.size() || s[j] != '_')
        return 0;
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    code = (juce::juce_wchar) v;
    return j + 1 - i;
}

std::vector<juce::juce_wchar> CodePoints(const juce::String& s)
{
    std::vector<juce::juce_wchar> v;
    v.reserve(s.getNumBytesAsUTF8());
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
        v.push_back(p.getAndAdvance());
    return v;
}

// Names and values are built as code points and made a string once: a
// framework string grown a character at a time costs time in its length for
// every character, so one long key made its file quadratic to read and write.
using CodePointText = std::u32string;

juce::String StringOf(const CodePointText& t)
{
    return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::CharPointer_UTF32::CharType*>(t.c_str())));
}

void AppendEscape(CodePointText& out, uint32_t code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "_x%04x_", (unsigned) code);
    for (const char* p = hex; *p != 0; ++p) out += (char32_t) *p;
}

bool IsVerbatimValueChar(juce::juce_wchar c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c == ' ' || (c < 128 && std::strchr("!#$%'()*+,-./:;=?@[\\]_{|}~\r\n", (int) c) != nullptr);
}

/// A character a value can hold: a Unicode scalar value other than NUL. The
/// reader gives back whatever number a character reference names (a
/// surrogate, a value above U+10FFFF); no file can hold those, and once in a
/// text they decode as anything, a NUL among them.
bool IsValueChar(juce::juce_wchar c)
{
    return c != 0 && c <= 0x10FFFF && ! (c >= 0xD800 && c <= 0xDFFF);
}

void AppendValue(juce::MemoryOutputStream& out, const juce::String& value)
{
    // Readers take blanks and line ends between two tags for layout and skip
    // them, so a value made only of those is written as character references.
    const bool onlyBlanks = value.isNotEmpty() && value.trim().isEmpty();
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        // A raw NUL would end the file for every reader.
        if (! IsValueChar(c)) c = 0xFFFD;
        if (IsVerbatimValueChar(c) && ! onlyBlanks) { out.writeByte((char) c); continue; }
        switch (c)
        {
            case '&': out << "&amp;"; break;
            case '<': out << "&lt;"; break;
            case '>': out << "&gt;"; break;
            case '"': out << "&quot;"; break;
            // Control characters stay character references: the reader gives
            // them back unchanged, and dropping them would lose data.
            default: out << "&#" << juce::String((uint32_t) c) << ";"; break;
        }
    }
}

/// True when the ASCII text `s` stands in `v` at index i.
bool StartsAt(const std::vector<juce::juce_wchar>& v, size_t i, const char* s)
{
    for (size_t k = 0; s[k] != 0; ++k)
        if (i + k >= v.size() || v[i + k] != (juce::juce_wchar) s[k]) return false;
    return true;
}

/// Index just past the first `end` in `v` at or after i; `none` when there is none.
size_t Past(const std::vector<juce::juce_wchar>& v, size_t i, const char* end, size_t none)
{
    for (; i < v.size(); ++i)
        if (StartsAt(v, i, end)) return i + std::strlen(end);
    return none;
}

/// Reads a settings document: the root element and, for each element
/// directly inside it, its name and all the text inside it (the text of
/// elements nested in it joined in order). Text between the root's elements
/// is layout and is passed over, as are comments, processing instructions and
/// a DOCTYPE before the root. False for anything else: a document cut short,
/// tags that do not match, a reference other than the five XML names itself
/// or a character reference, elements nested deeper than `depthLimit`.
///
/// The framework's XML reader is not used. It keeps every element name in
/// one global sorted pool, so a file of many distinct keys took time growing
/// with the square of their number; it read every level of nesting by a call
/// of its own; it expanded a DOCTYPE's entities without bound; and it looped
/// for ever on text after a processing instruction inside an element. This
/// reader takes one pass and no recursion.
class SettingsDocumentReader
{
public:
    using Pairs = std::vector<std::pair<juce::String, juce::String>>;

    SettingsDocumentReader(const juce::String& text, int depthLimit)
        : v(CodePoints(text)), maxDepth((size_t) depthLimit) {}

    bool Read(juce::String& root, Pairs& children)
    {
        if (! SkipMisc()) return false;
        if (At("<!DOCTYPE") && ! SkipDoctype()) return false;
        if (! SkipMisc() || ! At("<")) return false;
        ++i;
        Text rootName;
        bool empty = false;
        if (! ReadName(rootName) || ! ReadAttributes(empty)) return false;
        root = StringOf(rootName);
        if (! empty && ! ReadRootContent(rootName, children)) return false;
        // Only layout may follow the root: anything else is not the file this
        // program writes.
        return SkipMisc() && i == v.size();
    }

private:
    using Text = CodePointText;
    const std::vector<juce::juce_wchar> v;
    const size_t maxDepth;
    size_t i = 0;

    static bool IsNameChar(juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool At(const char* s) const { return StartsAt(v, i, s); }

    /// Moves past the next `end`; false when the text holds none.
    bool SkipPast(const char* end)
    {
        const size_t none = v.size() + 1;
        const size_t p = Past(v, i, end, none);
        if (p == none) return false;
        i = p;
        return true;
    }

    void SkipBlanks()
    {
        while (i < v.size() && juce::CharacterFunctions::isWhitespace(v[i])) ++i;
    }

    /// Blanks, comments and processing instructions (the XML declaration among them).
    bool SkipMisc()
    {
        for (;;)
        {
            SkipBlanks();
            if (At("<!--")) { i += 4; if (! SkipPast("-->")) return false; }
            else if (At("<?")) { i += 2; if (! SkipPast("?>")) return false; }
            else return true;
        }
    }

    /// A DOCTYPE with its internal subset: to the ">" that balances its "<".
    bool SkipDoctype()
    {
        i += 9;
        for (int open = 1; open > 0; ++i)
        {
            if (i >= v.size()) return false;
            if (v[i] == '<') ++open;
            else if (v[i] == '>') --open;
        }
        return true;
    }

    bool ReadName(Text& name)
    {
        name.clear();
        while (i < v.size() && IsNameChar(v[i])) name += (char32_t) v[i++];
        return ! name.empty();
    }

    /// After a start tag's name, to the tag's end. `empty`: it ended in "/>".
    bool ReadAttributes(bool& empty)
    {
        Text name, ignored;
        for (;;)
        {
            SkipBlanks();
            if (At("/>")) { i += 2; empty = true; return true; }
            if (At(">")) { ++i; empty = false; return true; }
            if (! ReadName(name)) return false;
            SkipBlanks();
            if (! At("=")) return false;
            ++i;
            SkipBlanks();
            if (i >= v.size() || (v[i] != '"' && v[i] != '\'')) return false;
            const juce::juce_wchar quote = v[i++];
            while (i < v.size() && v[i] != quote)
            {
                if (v[i] == '&') { if (! ReadReference(ignored)) return false; }
                else ++i;
            }
            if (i >= v.size()) return false;
            ++i;
        }
    }

    /// An end tag, which must close `name`.
    bool ReadEndTag(const Text& name)
    {
        i += 2;
        Text end;
        if (! ReadName(end) || end != name) return false;
        SkipBlanks();
        if (! At(">")) return false;
        ++i;
        return true;
    }

    /// A character of a value; one that no file can hold (a NUL, a surrogate,
    /// a number above U+10FFFF from a reference) is kept as U+FFFD.
    static void Append(Text& out, juce::juce_wchar c)
    {
        out += (char32_t) (IsValueChar(c) ? c : 0xFFFD);
    }

    bool ReadReference(Text& out)
    {
        ++i;
        static const struct { const char* name; char c; } named[] = {
            { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' } };
        for (const auto& n : named)
        {
            const size_t len = std::strlen(n.name);
            bool same = i + len <= v.size();
            for (size_t k = 0; same && k < len; ++k)
                same = juce::CharacterFunctions::toLowerCase(v[i + k]) == (juce::juce_wchar) n.name[k];
            if (same) { i += len; out += (char32_t) n.c; return true; }
        }
        if (! At("#")) return false;
        ++i;
        const bool hex = At("x") || At("X");
        if (hex) ++i;
        uint64_t code = 0;
        size_t digits = 0;
        for (; i < v.size() && v[i] != ';'; ++i, ++digits)
        {
            const int d = hex ? juce::CharacterFunctions::getHexDigitValue(v[i])
                              : (v[i] >= '0' && v[i] <= '9' ? (int) (v[i] - '0') : -1);
            if (d < 0 || digits >= 12) return false;
            code = code * (hex ? 16 : 10) + (uint64_t) d;
        }
        if (i >= v.size() || digits == 0) return false;
        ++i;
        Append(out, code > 0x10FFFF ? 0xFFFD : (juce::juce_wchar) code);
        return true;
    }

    bool ReadRootContent(const Text& rootName, Pairs& children)
    {
        Text name, value, ignored;
        for (;;)
        {
            if (i >= v.size()) return false;
            if (At("</")) return ReadEndTag(rootName);
            if (At("<!--")) { i += 4; if (! SkipPast("-->")) return false; }
            else if (At("<![CDATA[")) { i += 9; if (! SkipPast("]]>")) return false; }
            else if (At("<?")) { i += 2; if (! SkipPast("?>")) return false; }
            else if (At("<"))
            {
                ++i;
                bool empty = false;
                if (! ReadName(name) || ! ReadAttributes(empty)) return false;
                value.clear();
                if (! empty && ! ReadValue(name, value)) return false;
                const juce::String key = MySettings::DecodeKey(StringOf(name));
                if (key.isNotEmpty())
                    children.emplace_back(key, StringOf(value));
            }
            else if (v[i] == '&') { if (! ReadReference(ignored)) return false; }
            else ++i;
        }
    }

    /// An element's content after its start tag, to its end tag: all its
    /// text, line ends read as a line feed as XML readers do.
    bool ReadValue(const Text& name, Text& value)
    {
        // The root and this element are open.
        std::vector<Text> open { name };
        Text inner;
        for (;;)
        {
            if (i >= v.size()) return false;
            const juce::juce_wchar c = v[i];
            if (c == '&') { if (! ReadReference(value)) return false; continue; }
            if (c == '\r')
            {
                value += U'\n';
                i += At("\r\n") ? 2 : 1;
                continue;
            }
            if (c != '<') { Append(value, c); ++i; continue; }
            if (At("</"))
            {
                if (! ReadEndTag(open.back())) return false;
                open.pop_back();
                if (open.empty()) return true;
            }
            else if (At("<!--")) { i += 4; if (! SkipPast("-->")) return false; }
            else if (At("<![CDATA["))
            {
                i += 9;
                const size_t start = i;
                if (! SkipPast("]]>")) return false;
                for (size_t k = start; k + 3 < i; ++k) Append(value, v[k]);
            }
            else if (At("<?")) { i += 2; if (! SkipPast("?>")) return false; }
            else
            {
                ++i;
                bool empty = false;
                if (! ReadName(inner) || ! ReadAttributes(empty)) return false;
                if (! empty)
                {
                    if (open.size() + 1 >= maxDepth) return false;
                    open.push_back(inner);
                }
            }
        }
    }
};
}

namespace
{
/// The key as an element name. `strict`: every underscore followed by "x"
/// is escaped, so no plain underscore can start an escape in the name.
juce::String EncodeKeyWith(const juce::String& key, bool strict)
{
    auto s = CodePoints(key);
    CodePointText out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        juce::juce_wchar dummy;
        bool plain = i == 0 ? IsPlainNameStart(s[i]) : IsPlainNameChar(s[i]);
        // An underscore that would read back as the start of an escape is escaped itself.
        const bool startsEscape = s[i] == '_' && (strict ? i + 1 < s.size() && s[i + 1] == 'x' : MatchEscape(s, i, dummy) > 0);
        if (plain && ! startsEscape)
            out += (char32_t) s[i];
        else
            AppendEscape(out, (uint32_t) s[i]);
    }
    return StringOf(out);
}
}

juce::String MySettings::EncodeKey(const juce::String& key)
{
    // A plain underscore can also start an escape together with the escape
    // of what follows it ("_x42" then ":" is "_x42_x003a_", which reads as
    // "B"...): such a key is written with every "_x" escaped. Keys that read
    // back keep the names they always had.
    juce::String out = EncodeKeyWith(key, false);
    if (DecodeKey(out) != key)
        out = EncodeKeyWith(key, true);
    return out;
}

juce::String MySettings::DecodeKey(const juce::String& name)
{
    auto s = CodePoints(name);
    CodePointText out;
    for (size_t i = 0; i < s.size();)
    {
        juce::juce_wchar code;
        if (auto n = MatchEscape(s, i, code))
        {
            out += (char32_t) code;
            i += n;
        }
        else
            out += (char32_t) s[i++];
    }
    return StringOf(out);
}

MySettings::MySettings(const juce::File& f, const juce::String& root)
    : file(f), rootTag(root)
{
    loadedOk = file.existsAsFile() ? ReadXmlFile(file, &readError) : true;
}

MySettings::~MySettings()
{
    SaveIfNeeded();
    stopTimer();
}

namespace
{
/// Sets the pairs into `props` in one pass over its keys (see SetValues);
/// true when any value changed or a key was added.
bool SetAll(juce::StringPairArray& props, const std::vector<std::pair<juce::String, juce::String>>& pairs)
{
    const bool ignoreCase = props.getIgnoresCase();
    auto indexKey = [ignoreCase](const juce::String& key) { return ignoreCase ? key.toLowerCase() : key; };
    std::unordered_map<juce::String, int> index;
    index.reserve((size_t) (props.size()) + pairs.size());
    for (int i = 0; i < props.size(); ++i)
        index.emplace(indexKey(props.getAllKeys()[i]), i);
    // The arrays are changed in place: the set's own set() would search them
    // for every key again. They are the set's members, not constant objects.
    auto& keys = const_cast<juce::StringArray&>(props.getAllKeys());
    auto& values = const_cast<juce::StringArray&>(props.getAllValues());
    bool changed = false;
    for (const auto& [key, value] : pairs)
    {
        if (key.isEmpty())
            continue;
        auto [it, added] = index.emplace(indexKey(key), keys.size());
        if (added)
        {
            keys.add(key);
            values.add(value);
            changed = true;
        }
        else if (values[it->second] != value)
        {
            values.getReference(it->second) = value;
            changed = true;
        }
    }
    return changed;
}

}

namespace
{
/// The encoding of bytes that are no text the reader takes, as a settings
/// file's reader would say it; empty for UTF-8 (or UTF-16 with its byte
/// order mark, which the framework's text decoding reads). Without a mark,
/// the first character of an XML document, "<" or a blank, tells the width
/// and byte order by where its zero bytes stand.
juce::String ForeignEncoding(const unsigned char* b, size_t n)
{
    const auto at = [&](size_t i) { return i < n ? (int) b[i] : -1; };
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return "UTF-32 (little-endian)";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return "UTF-32 (big-endian)";
    if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)) return {};
    if (n >= 4 && at(0) != 0 && at(1) == 0 && at(2) == 0 && at(3) == 0) return "UTF-32 (little-endian)";
    if (n >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) != 0) return "UTF-32 (big-endian)";
    if (n >= 2 && at(0) != 0 && at(1) == 0) return "UTF-16 (little-endian)";
    if (n >= 2 && at(0) == 0 && at(1) != 0) return "UTF-16 (big-endian)";
    return {};
}

/// 16777217 as "16,777,217".
juce::String BytesText(juce::int64 n)
{
    juce::String digits(n), out;
    for (int i = 0; i < digits.length(); ++i)
    {
        if (i > 0 && (digits.length() - i) % 3 == 0) out << ",";
        out << juce::String::charToString(digits[i]);
    }
    return out;
}

}

juce::String MySettings::TooLargeText(juce::int64 size)
{
    // Rounded sizes alone can read alike on both sides ("16.0 MB, more than
    // the 16.0 MB"): the bytes make the comparison true to read.
    const auto both = [](juce::int64 n) {
        return BytesText(n) + " bytes (" + juce::File::descriptionOfSizeInBytes(n) + ")";
    };
    return "it is " + both(size) + ", more than the " + both(maxFileSize) + " a settings file may hold";
}

bool MySettings::ReadXmlFile(const juce::File& f, juce::String* why)
{
    // A FIFO or a device in the file's place would hold the reader (and the
    // start) for ever: only a regular file is read, and only one of a
    // settings file's size: the size is looked at before anything is read.
    std::string bytes, reason;
    int64_t size = 0;
    if (! FileUtil::ReadWholeRegularFile(f.getFullPathName().toStdString(), bytes, reason, (size_t) maxFileSize, &size))
    {
        if (why != nullptr)
            *why = size > maxFileSize ? TooLargeText(size)
                                      : "it could not be read: " + juce::String::fromUTF8(reason.c_str());
        return false;
    }
    return ReadXmlData(bytes.data(), bytes.size(), why);
}

bool MySettings::ReadXmlData(const void* data, size_t size, juce::String* why)
{
    const auto fail = [why](const juce::String& text) {
        if (why != nullptr) *why = text;
        return false;
    };
    const juce::String encoding = ForeignEncoding(static_cast<const unsigned char*>(data), size);
    if (encoding.isNotEmpty())
        return fail("it is " + encoding + ", not a settings file this program reads (UTF-8 text)");
    SettingsDocumentReader reader(CodePage::FileBytesToString(data, size), maxNesting);
    juce::String root;
    std::vector<std::pair<juce::String, juce::String>> pairs;
    if (! reader.Read(root, pairs))
        return fail(size == 0 ? juce::String("it is empty") : juce::String("it is not a well-formed settings document"));
    if (! root.equalsIgnoreCase(rootTag))
        return fail("its outermost element is <" + (root.length() > 40 ? root.substring(0, 40) + "..." : root)
                    + ">, not <" + rootTag + ">");
    const juce::ScopedLock sl(getLock());
    SetAll(getAllProperties(), pairs);
    return true;
}

void MySettings::SetValues(const std::vector<std::pair<juce::String, juce::String>>& pairs)
{
    const juce::ScopedLock sl(getLock());
    if (SetAll(getAllProperties(), pairs))
        propertyChanged();
}

juce::MemoryBlock MySettings::CreateDocument() const
{
    juce::MemoryOutputStream out;
    const char* eol = "\r\n";
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << eol << eol;

    const juce::ScopedLock sl(getLock());
    auto& props = const_cast<MySettings*>(this)->getAllProperties();
    if (props.size() == 0)
    {
        out << "<" << rootTag << "/>" << eol;
        return out.getMemoryBlock();
    }

    out << "<" << rootTag << ">" << eol;
    auto& keys = props.getAllKeys();
    auto& values = props.getAllValues();
    for (int i = 0; i < props.size(); ++i)
    {
        auto name = EncodeKey(keys[i]);
        out << "  <" << name << ">";
        AppendValue(out, values[i]);
        out << "</" << name << ">" << eol;
    }
    out << "</" << rootTag << ">" << eol;
    return out.getMemoryBlock();
}

bool MySettings::WriteXmlFile(const juce::File& f)
{
    if (f.getFullPathName().isEmpty())
        return false;
    const juce::MemoryBlock document = CreateDocument();
    return FileUtil::ReplaceFileContent(f.getFullPathName().toStdString(), document.getData(), document.getSize());
}

bool MySettings::Save()
{
    const juce::ScopedLock sl(getLock());
    stopTimer();
    if (doNotSave)
        return false;
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;
    if (! file.getParentDirectory().createDirectory())
        return false;
    if (! WriteXmlFile(file))
        return false;
    needsWriting = false;
    return true;
}

bool MySettings::SaveIfNeeded()
{
    const juce::ScopedLock sl(getLock());
    return needsWriting ? Save() : true;
}

bool MySettings::LoadFromFile(const juce::File& f, juce::String* why)
{
    return ReadXmlFile(f, why);
}

bool MySettings::SaveToFile(const juce::File& f)
{
    if (f.getFullPathName().isEmpty())
        return false;
    return WriteXmlFile(f);
}

void MySettings::propertyChanged()
{
    sendChangeMessage();
    needsWriting = true;
    if (saveDelay > 0)
        startTimer(saveDelay);
    else if (saveDelay == 0)
        SaveIfNeeded();
}

void MySettings::timerCallback()
{
    SaveIfNeeded();
}
