#include "core/TranslationTable.h"
#include "core/TranslationFormat.h"
#include "core/FileUtil.h"
#include "core/QuotedText.h"
#include "core/SizeLimitText.h"
#include <atomic>

TranslationTable* TranslationTableInstance = nullptr;

namespace
{
/// Decodes UTF-8, putting U+FFFD in place of every byte that does not start a
/// well-formed sequence, so a damaged file still shows its readable lines.
juce::String DecodeUtf8(const unsigned char* p, size_t n)
{
    std::vector<juce::juce_wchar> out;
    out.reserve(n + 1);
    size_t i = 0;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        i = 3;   // byte order mark
    while (i < n)
    {
        unsigned c = p[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        uint32_t v = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + (size_t) len <= n;
        for (int k = 1; ok && k < len; ++k)
        {
            ok = (p[i + (size_t) k] & 0xC0) == 0x80;
            v = (v << 6) | (p[i + (size_t) k] & 0x3F);
        }
        static const uint32_t minimum[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        ok = ok && v >= minimum[len] && v <= 0x10FFFF && ! (v >= 0xD800 && v <= 0xDFFF) && v != 0;
        out.push_back(ok ? (juce::juce_wchar) v : (juce::juce_wchar) 0xFFFD);
        i += ok ? (size_t) len : 1;
    }
    out.push_back(0);
    return juce::String(juce::CharPointer_UTF32(out.data()));
}

/// The trimmed, non-empty lines of `text`.
juce::StringArray TrimmedLines(const juce::String& text)
{
    juce::StringArray lines;
    // A line ends at LF, CR or CR LF.
    for (auto& line : juce::StringArray::fromLines(text.replace("\r\n", "\n").replaceCharacter('\r', '\n')))
    {
        auto t = line.trim();
        if (t.isNotEmpty()) lines.add(t);
    }
    return lines;
}

/// The trimmed, non-empty lines of a file's first `limit` bytes; false with
/// `why` when it cannot be read. Only a regular file is read: a FIFO in the
/// folder would hold the start for ever.
bool ReadHeadLines(const juce::File& f, juce::StringArray& lines, juce::String& why, size_t limit)
{
    std::string bytes, reason;
    if (! FileUtil::ReadRegularFile(f.getFullPathName().toStdString(), bytes, reason, limit))
    {
        why = juce::String::fromUTF8(reason.c_str());
        return false;
    }
    lines = TrimmedLines(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    return true;
}

/// The trimmed, non-empty lines of a whole file of at most maxFileSize bytes;
/// false with `why` when it cannot be read or is larger (refused by its size,
/// unread).
bool ReadAllLines(const juce::File& f, juce::StringArray& lines, juce::String& why)
{
    std::string bytes, reason;
    int64_t size = 0;
    if (! FileUtil::ReadWholeRegularFile(f.getFullPathName().toStdString(), bytes, reason,
                                         static_cast<size_t>(TranslationTable::maxFileSize), &size))
    {
        why = size > TranslationTable::maxFileSize ? TranslationTable::TooLargeText(size)
                                                   : "it could not be read: " + juce::String::fromUTF8(reason.c_str());
        return false;
    }
    lines = TrimmedLines(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    return true;
}

/// As much of a file's head as the scan of the language list looks at: a
/// language file names itself before its entries, so a big file (or one that
/// is no language file at all) costs the start no more than this.
constexpr size_t scanHeadBytes = 64 * 1024;

/// A name the language folder holds as a file of its own: no folder part, no
/// "." or "..", so a stored or chosen name never reaches outside the folder.
bool IsPlainFileName(const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsAnyOf("/\\") && name != "." && name != "..";
}

bool IsNameLine(const juce::String& line)
{
    return line.startsWithIgnoreCase("(name,");
}

juce::String NameOf(const juce::String& nameLine)
{
    auto name = nameLine.substring(6);
    while (name.endsWithChar(')'))
        name = name.dropLastCharacters(1);
    return name.trim();
}

/// Splits at each "=" outside double quotes (the quotes stay in the parts).
juce::StringArray SplitEntry(const juce::String& line)
{
    juce::StringArray parts;
    for (const juce::String& part : QuotedText::Split(line, "=")) parts.add(part);
    return parts;
}
}

TranslationTable::TranslationTable() : TranslationTable(DefaultFolder()) {}

TranslationTable::TranslationTable(const juce::File& languageFolder)
    : folder(languageFolder), texts(std::make_shared<const Map>())
{
}

TranslationTable::~TranslationTable() = default;

juce::File TranslationTable::DefaultFolder()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getChildFile("Lang");
}

void TranslationTable::ScanLanguages()
{
    languages.clear();
    skipped.clear();
    languages.add(new Language { "English", {} });
    if (! folder.isDirectory())
        return;

    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.txt"))
    {
        juce::StringArray lines;
        juce::String why;
        if (! ReadHeadLines(f, lines, why, scanHeadBytes))
        {
            skipped.add(f.getFullPathName() + ": " + why);
            continue;
        }
        juce::String name;
        for (const auto& line : lines)
        {
            if (line.startsWithChar(';')) continue;
            if (IsNameLine(line)) { name = NameOf(line); break; }
            if (line.startsWithChar('(')) continue;
            break;   // an entry before any name line: not a language file
        }
        if (name.isEmpty())
            continue;
        if (name == "English")
            languages[0]->fileName = f.getFileName();
        else
            languages.add(new Language { name, f.getFileName() });
    }
}

juce::StringArray TranslationTable::TakeSkipped()
{
    juce::StringArray taken;
    taken.swapWith(skipped);
    return taken;
}

int TranslationTable::GetLanguageCount() const
{
    return languages.size();
}

const TranslationTable::Language* TranslationTable::GetLanguageName(int index) const
{
    return juce::isPositiveAndBelow(index, languages.size()) ? languages[index] : nullptr;
}

juce::String TranslationTable::TooLargeText(juce::int64 size)
{
    return SizeLimitText::TooLarge(size, maxFileSize, "a language file");
}

bool TranslationTable::LoadLanguage(const juce::String& fileName, juce::String* why)
{
    auto map = std::make_shared<Map>();
    juce::StringArray lines;
    juce::String reason;
    // No file name is the built-in English: an empty table, nothing to read.
    if (fileName.isNotEmpty() && ! IsPlainFileName(fileName))
        reason = "it is no file of the language folder";
    else if (fileName.isNotEmpty())
        ReadAllLines(folder.getChildFile(fileName), lines, reason);
    if (why != nullptr)
        *why = reason;

    for (const auto& line : lines)
    {
        if (line.startsWithChar(';') || line.startsWithChar('('))
            continue;
        auto parts = SplitEntry(line);
        if (parts.size() != 2)
            continue;
        auto key = parts[0].trimCharactersAtStart("@");
        // An empty key would give every empty label a text of its own.
        if (key.isNotEmpty())
            (*map)[key] = parts[1];
    }

    bool any = ! map->empty();
    std::atomic_store(&texts, std::shared_ptr<const Map>(std::move(map)));
    return any;
}

juce::String TranslationTable::Translate(const juce::String& key) const
{
    auto map = std::atomic_load(&texts);
    auto it = map->find(key);
    if (it != map->end())
        return it->second;
    return key.fromLastOccurrenceOf("/", false, false);
}

juce::String Translation::Tr(const juce::String& key)
{
    const TranslationTable* table = TranslationTableInstance;
    return table != nullptr ? table->Translate(key) : key;
}

juce::String Translation::TrShort(const juce::String& key)
{
    const TranslationTable* table = TranslationTableInstance;
    return table != nullptr ? table->Translate(key) : key.fromLastOccurrenceOf("/", false, false);
}

int Translation::FindStoredLanguage(const TranslationTable& table, const juce::String& stored)
{
    for (int i = 0; i < table.GetLanguageCount(); ++i)
        if (table.GetLanguageName(i)->fileName.isNotEmpty() && table.GetLanguageName(i)->fileName == stored) return i;
    for (int i = 0; i < table.GetLanguageCount(); ++i)
        if (table.GetLanguageName(i)->name == stored) return i;
    return -1;
}

juce::String Translation::TrFormat(const juce::String& key, std::initializer_list<juce::String> args)
{
    const juce::String format = Tr(key);
    // A stream, not a string grown a character at a time: that costs time in
    // its length for every character.
    juce::MemoryOutputStream out;
    auto next = args.begin();
    for (auto p = format.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        const juce::juce_wchar kind = c == '%' ? *p : 0;
        if (kind == 's' || kind == 'd')
        {
            ++p;
            if (next != args.end()) out << *next++;
        }
        else if (kind == '%')
        {
            ++p;
            out << "%";
        }
        else
            out.appendUTF8Char(c);
    }
    return out.toUTF8();
}
