#include "core/MySettings.h"
#include "core/CodePage.h"
#include "core/FileUtil.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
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

void AppendEscape(juce::String& out, uint32_t code)
{
    out << "_x" << juce::String::toHexString((int) code).paddedLeft('0', 4) << "_";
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

/// The value with every character it cannot hold replaced by U+FFFD.
juce::String CleanValue(const juce::String& value)
{
    auto v = CodePoints(value);
    if (std::all_of(v.begin(), v.end(), IsValueChar))
        return value;
    for (auto& c : v)
        if (! IsValueChar(c)) c = 0xFFFD;
    v.push_back(0);
    return juce::String(juce::CharPointer_UTF32(v.data()));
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

/// The text without its processing instructions ("<?...?>"; the declaration
/// at the start stays). They hold no value, and the framework's reader loops
/// for ever on text that follows one inside an element. Comments and CDATA
/// sections are passed over whole, so a "<?" inside them stays; an
/// instruction that is never closed stays too, for the reader to refuse.
juce::String WithoutProcessingInstructions(const juce::String& text)
{
    const auto v = CodePoints(text);
    auto at = [&v](size_t i, const char* s) { return StartsAt(v, i, s); };
    // Index just past the first `end` at or after i; v.size() + 1 when none.
    auto past = [&v](size_t i, const char* end) { return Past(v, i, end, v.size() + 1); };
    std::vector<juce::juce_wchar> out;
    out.reserve(v.size() + 1);
    size_t i = 0;
    auto copyTo = [&](size_t end) {
        end = std::min(end, v.size());
        out.insert(out.end(), v.begin() + (std::ptrdiff_t) i, v.begin() + (std::ptrdiff_t) end);
        i = end;
    };
    if (at(0, "<?xml")) copyTo(past(0, "?>"));
    while (i < v.size())
    {
        if (at(i, "<!--")) copyTo(past(i, "-->"));
        else if (at(i, "<![CDATA[")) copyTo(past(i, "]]>"));
        else if (at(i, "<?")) { const size_t end = past(i + 2, "?>"); if (end <= v.size()) i = end; else copyTo(v.size()); }
        else out.push_back(v[i++]);
    }
    out.push_back(0);
    return juce::String(juce::CharPointer_UTF32(out.data()));
}

/// True when the framework's reader can take `text` without running out of
/// stack: it reads every level of elements by a call of its own. A settings
/// file is two levels deep; thousands of levels are a broken or hostile
/// file, refused before the reader sees it. Constructs left open are left to
/// the reader to refuse.
bool ShallowEnoughToRead(const juce::String& text, int depthLimit)
{
    const auto v = CodePoints(text);
    auto at = [&v](size_t i, const char* s) { return StartsAt(v, i, s); };
    auto past = [&v](size_t i, const char* end) { return Past(v, i, end, v.size()); };
    int depth = 0;
    size_t i = 0;
    while (i < v.size())
    {
        if (v[i] != '<') { ++i; continue; }
        if (at(i, "<!--")) { i = past(i + 4, "-->"); continue; }
        if (at(i, "<![CDATA[")) { i = past(i + 9, "]]>"); continue; }
        if (at(i, "<?")) { i = past(i + 2, "?>"); continue; }
        if (at(i, "<!"))
        {
            // A DOCTYPE, with its internal subset in brackets.
            int brackets = 0;
            for (++i; i < v.size(); ++i)
            {
                const juce::juce_wchar c = v[i];
                if (c == '[') ++brackets;
                else if (c == ']') --brackets;
                else if (c == '>' && brackets <= 0) break;
            }
            ++i;
            continue;
        }
        const bool endTag = at(i, "</");
        // To the tag's end; a ">" inside a quoted attribute value is no end.
        juce::juce_wchar quote = 0, last = 0;
        for (++i; i < v.size(); ++i)
        {
            const juce::juce_wchar c = v[i];
            if (quote != 0) { if (c == quote) quote = 0; }
            else if (c == '"' || c == '\'') quote = c;
            else if (c == '>') break;
            last = c;
        }
        ++i;
        if (endTag) --depth;
        else if (last != '/' && ++depth > depthLimit) return false;
    }
    return true;
}

/// True when every "&" in `text` begins a reference the framework's reader
/// resolves by itself: one of the five named in XML ("&amp;", "&lt;", "&gt;",
/// "&quot;", "&apos;", in any letter case) or a character reference ("&#").
/// Any other name is looked up among the entities of a DOCTYPE, which the
/// reader expands without bound (a few hundred bytes kept it going for
/// minutes); this program never writes one. Comments are no exception: the reader takes a
/// DOCTYPE from wherever in the text it first finds one, inside a comment too.
bool OnlyBuiltInReferences(const juce::String& text)
{
    static const char* const named[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '&' || *p == '#') continue;
        bool builtIn = false;
        for (const char* name : named)
            builtIn = builtIn || p.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), (int) std::strlen(name)) == 0;
        if (! builtIn) return false;
    }
    return true;
}
}

namespace
{
/// The key as an element name. `strict`: every underscore followed by "x"
/// is escaped, so no plain underscore can start an escape in the name.
juce::String EncodeKeyWith(const juce::String& key, bool strict)
{
    auto s = CodePoints(key);
    juce::String out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        juce::juce_wchar dummy;
        bool plain = i == 0 ? IsPlainNameStart(s[i]) : IsPlainNameChar(s[i]);
        // An underscore that would read back as the start of an escape is escaped itself.
        const bool startsEscape = s[i] == '_' && (strict ? i + 1 < s.size() && s[i + 1] == 'x' : MatchEscape(s, i, dummy) > 0);
        if (plain && ! startsEscape)
            out << juce::String::charToString(s[i]);
        else
            AppendEscape(out, (uint32_t) s[i]);
    }
    return out;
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
    juce::String out;
    for (size_t i = 0; i < s.size();)
    {
        juce::juce_wchar code;
        if (auto n = MatchEscape(s, i, code))
        {
            out << juce::String::charToString(code);
            i += n;
        }
        else
            out << juce::String::charToString(s[i++]);
    }
    return out;
}

MySettings::MySettings(const juce::File& f, const juce::String& root)
    : file(f), rootTag(root)
{
    loadedOk = file.existsAsFile() ? ReadXmlFile(file) : true;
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

bool EndsWithRoot(const juce::String& text, const juce::XmlElement& root)
{
    const juce::String tail = text.trimEnd();
    if (tail.endsWithIgnoreCase("</" + root.getTagName() + ">")) return true;
    return tail.endsWith("/>") && root.getNumChildElements() == 0;
}
}

bool MySettings::ReadXmlFile(const juce::File& f)
{
    // A FIFO or a device in the file's place would hold the reader (and the
    // start) for ever: only a regular file is read.
    if (! f.existsAsFile() || ! FileUtil::IsRegularFile(f.getFullPathName().toStdString()))
        return false;

    juce::FileInputStream in(f);
    if (! in.openedOk())
        return false;
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes);
    return ReadXmlData(bytes.getData(), bytes.getSize());
}

bool MySettings::ReadXmlData(const void* data, size_t size)
{
    // Parsed from memory so that a DOCTYPE can never make the reader open other files.
    const juce::String text = WithoutProcessingInstructions(CodePage::FileBytesToString(data, size));
    if (! ShallowEnoughToRead(text, maxNesting) || ! OnlyBuiltInReferences(text))
        return false;
    juce::XmlDocument doc(text);
    // A value made only of blanks or line ends is still the value: the reader
    // would otherwise drop it and give back an empty text.
    doc.setEmptyTextElementsIgnored(false);
    auto outer = doc.getDocumentElement(true);
    if (outer == nullptr || ! outer->getTagName().equalsIgnoreCase(rootTag))
        return false;

    // The reader hands back what it parsed of a file cut short (a crash or a
    // full disk) without a word; half a file must not pass for the whole one,
    // so the document has to end with its root's end.
    auto root = doc.getDocumentElement(false);
    if (root == nullptr || ! EndsWithRoot(text, *root))
        return false;

    std::vector<std::pair<juce::String, juce::String>> pairs;
    for (auto* child : root->getChildIterator())
    {
        if (child->isTextElement())
            continue;
        auto key = DecodeKey(child->getTagName());
        if (key.isNotEmpty())
            pairs.emplace_back(key, CleanValue(child->getAllSubText()));
    }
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

bool MySettings::LoadFromFile(const juce::File& f)
{
    return ReadXmlFile(f);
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
