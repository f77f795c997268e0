#include "interpreter/tables/TableFileLine.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/text/WideFile.h"
#include <algorithm>
#include <iterator>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace
{
bool Digit(char c) { return c >= '0' && c <= '9'; }

/// The words before the first ";" (a leading ";" is skipped as a separator, as
/// the C token splitting does) and the comment after it.
std::string WordsOf(const std::string& raw, std::string* comment)
{
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const size_t start = line.find_first_not_of(';');
    if (start == std::string::npos) return {};
    const size_t semi = line.find(';', start);
    if (comment != nullptr) *comment = semi == std::string::npos ? std::string() : line.substr(semi + 1);
    return line.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A letter that starts a word of its own also without a blank before it
// ("T1Z-5"): any letter but the exponent's "e", after a digit or a point.
bool StartsWord(const std::string& words, size_t pos)
{
    const char c = words[pos];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter && c != 'e' && c != 'E' && pos > 0 && (Digit(words[pos - 1]) || words[pos - 1] == '.');
}

/// The words of a line: split at blanks and tabs, and before a letter that
/// follows a number directly.
template <typename Fn>
void ForEachWord(const std::string& words, Fn fn)
{
    size_t pos = 0;
    while (pos < words.size())
    {
        if (Blank(words[pos])) { ++pos; continue; }
        size_t end = pos + 1;
        while (end < words.size() && !Blank(words[end]) && !StartsWord(words, end)) ++end;
        if (!fn(words.substr(pos, end - pos))) return;
        pos = end;
    }
}
}

bool ReadWholeNumber(const std::string& text, double& value)
{
    size_t n = 0;
    if (n < text.size() && (text[n] == '+' || text[n] == '-')) ++n;
    size_t digits = 0;
    while (n < text.size() && Digit(text[n])) { ++n; ++digits; }
    if (n < text.size() && text[n] == '.')
        for (++n; n < text.size() && Digit(text[n]); ++n) ++digits;
    if (digits == 0) return false;
    if (n < text.size() && (text[n] == 'e' || text[n] == 'E'))
    {
        ++n;
        if (n < text.size() && (text[n] == '+' || text[n] == '-')) ++n;
        size_t exponent = 0;
        while (n < text.size() && Digit(text[n])) { ++n; ++exponent; }
        if (exponent == 0) return false;
    }
    if (n != text.size()) return false;
    char* stop = nullptr;
    const double v = InterpText::StrToDouble(text.c_str(), &stop);
    if (stop != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TableFileLine::Parse(const std::string& raw, const char* allowed)
{
    const std::string words = WordsOf(raw, &comment);
    bool ok = words.find_first_not_of(" \t") != std::string::npos;
    ForEachWord(words, [&](const std::string& word) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        double v = 0.0;
        // A letter given twice ("T1 Z-12.5 T2") leaves open which value was
        // meant: the line cannot be read.
        if (letter < 'A' || letter > 'Z' || std::strchr(allowed, letter) == nullptr || present[letter - 'A']
            || !ReadWholeNumber(word.substr(1), v))
            return ok = false;
        present[letter - 'A'] = true;
        value[letter - 'A'] = v;
        return true;
    });
    return ok;
}

int TableFileLine::KeyOf(const std::string& line, char letter, int first, int last)
{
    // A line that begins with ";" and cannot be read is a comment, whatever
    // it mentions; a line meant for an entry names it in its first word.
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';') return -1;
    int key = -1;
    ForEachWord(WordsOf(line, nullptr), [&](const std::string& word) {
        double v = 0.0;
        if (std::toupper(static_cast<unsigned char>(word[0])) == letter && ReadWholeNumber(word.substr(1), v)
            && v > first - 0.5 && v < last + 0.5)
            key = static_cast<int>(std::lround(v));
        return false;
    });
    return key;
}

namespace
{
std::string WithoutLineFeed(const std::string& raw)
{
    return !raw.empty() && raw.back() == '\n' ? raw.substr(0, raw.size() - 1) : raw;
}
}

void KeptTableLines::Keep(int number, const std::string& raw, int key)
{
    if (key >= 0) Supersede(key, number);
    Line l;
    l.number = number;
    l.key = key;
    l.text = WithoutLineFeed(raw);
    lines.push_back(std::move(l));
}

void KeptTableLines::Define(int number, const std::string& raw, int key)
{
    Supersede(key, number);
    definitions[key] = { number, WithoutLineFeed(raw) };
    Anchor(key);
}

void KeptTableLines::Supersede(int key, int laterNumber)
{
    auto found = definitions.find(key);
    if (found == definitions.end()) return;
    // Found only now, after the lines that follow it: kept apart, and put in
    // its place by Finish. It is written before its entry's line, as the
    // line that overrides it ties the lines before it to the entry.
    Line l;
    l.anchor = key;
    l.number = found->second.first;
    l.text = std::move(found->second.second);
    l.supersededEntry = key;
    l.laterNumber = laterNumber;
    superseded.push_back(std::move(l));
    definitions.erase(found);
}

void KeptTableLines::Anchor(int key)
{
    for (; pending < lines.size(); ++pending) lines[pending].anchor = key;
}

void KeptTableLines::Finish()
{
    Anchor(atEnd);
    definitions.clear();
    if (!superseded.empty())
    {
        // Both in file order, then one pass: the lines themselves are
        // moved once, not sorted.
        const auto byNumber = [](const Line& a, const Line& b) { return a.number < b.number; };
        std::sort(superseded.begin(), superseded.end(), byNumber);
        std::vector<Line> all;
        all.reserve(lines.size() + superseded.size());
        std::merge(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()),
                   std::make_move_iterator(superseded.begin()), std::make_move_iterator(superseded.end()),
                   std::back_inserter(all), byNumber);
        lines = std::move(all);
        superseded.clear();
    }
    pending = lines.size();
    unreadableAt.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].key >= 0) unreadableAt[lines[i].key] = i;
}

KeptTableLines::Writer::Writer(const KeptTableLines& kept, FILE* f, const std::function<bool(int)>& inUse) : stream(f)
{
    // An entry with an unreadable line is kept whole, its earlier lines too.
    order.reserve(kept.lines.size());
    for (const Line& l : kept.lines)
        if (l.supersededEntry < 0 || kept.unreadableAt.count(l.supersededEntry) != 0 || !inUse || inUse(l.supersededEntry))
            order.push_back(&l);
    const auto byAnchor = [](const Line* a, const Line* b) { return a->anchor < b->anchor; };
    if (!std::is_sorted(order.begin(), order.end(), byAnchor)) std::stable_sort(order.begin(), order.end(), byAnchor);
}

void KeptTableLines::Writer::Before(int anchor)
{
    for (; next < order.size() && order[next]->anchor <= anchor; ++next)
    {
        std::fwrite(order[next]->text.data(), 1, order[next]->text.size(), stream);
        std::fputc('\n', stream);
    }
}

const KeptTableLines::Line* KeptTableLines::Unreadable(int key) const
{
    const auto found = unreadableAt.find(key);
    return found != unreadableAt.end() ? &lines[found->second] : nullptr;
}

bool ReadTableFileLines(const wchar_t* path, void (*onLine)(void*, const std::string&), void* context)
{
    FILE* f = Interpreter::OpenWideFile(path, "r");
    if (f == nullptr) return false;
    ReadTableStreamLines(f, onLine, context);
    std::fclose(f);
    return true;
}

bool ReadTableStreamLines(FILE* f, void (*onLine)(void*, const std::string&), void* context)
{
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t n;
    for (bool first = true; (n = getline(&buffer, &capacity, f)) >= 0; first = false)
    {
        // An editor's UTF-8 byte-order mark is no part of the first line.
        const size_t skip = first && StartsWithByteOrderMark(buffer, static_cast<size_t>(n)) ? 3 : 0;
        onLine(context, std::string(buffer + skip, static_cast<size_t>(n) - skip));
    }
    std::free(buffer);
    return !std::ferror(f);
}

bool StartsWithByteOrderMark(const char* bytes, size_t n)
{
    return n >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB
           && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

void PrintTableNumber(FILE* stream, double value)
{
    char text[400];
    InterpText::FormatNumberExact(text, std::isfinite(value) ? value : 0.0);
    std::fputs(text, stream);
}

std::string ShortLineText(const std::string& text)
{
    std::string s = text.substr(0, 80);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    if (text.size() > 80) s += "...";
    return s;
}

int LoadTableFile(wchar_t (&fileName)[4096], const wchar_t* path, const std::function<int(FILE*)>& read)
{
    fileName[0] = 0;
    if (path != nullptr) { std::wcsncpy(fileName, path, 4095); fileName[4095] = 0; }
    FILE* f = Interpreter::OpenWideFile(path, "r");
    if (f == nullptr)
    {
        read(nullptr);
        return -1;
    }
    const int n = read(f);
    std::fclose(f);
    return n;
}
