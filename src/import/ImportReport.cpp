/*
 * Sorts the lines of an import program on their way to the target and turns what was seen into an
 * end state and the window's texts. AddLine tells blank lines, code and comments apart; comments
 * go through ReaderMessage, and messages through Showable before they are kept. EndState, Text and
 * ToolNote only read what the lines left behind, so their answers are complete after the last
 * line. Warnings are collected apart and do not raise the message count.
 */
#include "import/ImportReport.h"
#include <juce_core/juce_core.h>
#include <cstring>

namespace
{
/// A message as the window may show it: control characters, and bytes from
/// a damaged file that are no UTF-8, become "?".
std::string Showable(std::string s)
{
    const bool utf8 = juce::CharPointer_UTF8::isValidString(s.c_str(), static_cast<int>(s.size()));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || (!utf8 && static_cast<unsigned char>(c) >= 0x80)) c = '?';
    return s;
}
}

std::string ImportReport::ReaderMessage(const char* text, size_t length)
{
    if (length < 2 || text[0] != ';') return {};
    // Two blanks mark a header comment: ";  Units: mm" gives nothing, while "; DXF: x" gives "DXF:
    // x" and ";ERROR: x" gives "ERROR: x".
    if (text[1] == ' ' && (length < 3 || text[2] == ' ')) return {};
    const size_t start = text[1] == ' ' ? 2 : 1;
    size_t end = length;
    while (end > start && (text[end - 1] == '\r' || text[end - 1] == ' ')) --end;
    return std::string(text + start, end - start);
}

void ImportReport::AddLine(const char* text, int length)
{
    if (target != nullptr) target->AddLine(text, length);
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    size_t k = 0;
    while (k < n && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r')) ++k;
    if (k == n) return;
    const char c = text[k];
    if (c != '%' && c != ';' && c != '(')
    {
        imported = true;
        if (c == 'G' && n - k > 5 && std::memcmp(text + k, "G43 H", 5) == 0)
        {
            int tool = 0;
            size_t d = k + 5;
            // Reads at most four digits, so the sum can not overflow. "G43 H12" gives 12; without
            // a digit after the H, d stays at k + 5 and no tool is added.
            for (; d < n && d < k + 9 && text[d] >= '0' && text[d] <= '9'; ++d) tool = tool * 10 + (text[d] - '0');
            if (d > k + 5) lengthTools.insert(tool);
        }
        return;
    }
    const std::string message = ReaderMessage(text, n);
    if (message.empty()) return;
    if (messages++ == 0) first = Showable(message);
    if (scriptError.empty() && message.rfind("Script error", 0) == 0) scriptError = Showable(message);
}

void ImportReport::AddNote(const char* text, int length)
{
    if (target != nullptr) target->AddLine(text, length);
}

void ImportReport::AddWarning(const char* text, int length)
{
    AddNote(text, length);
    const std::string message = ReaderMessage(text, length > 0 ? static_cast<size_t>(length) : 0);
    if (!message.empty()) warnings.push_back(Showable(message));
}

int ImportReport::EndState(bool converted, bool stopped) const
{
    return converted && !stopped && imported ? 5 : 6;
}

std::string ImportReport::Text(bool converted, bool stopped) const
{
    if (stopped) return "The import was stopped.";
    if (!converted)
    {
        // The most specific reason wins: the script's error, then the failure set from outside,
        // then the first message.
        if (!scriptError.empty()) return scriptError;
        if (!failure.empty()) return Showable(failure);
        if (!first.empty()) return first;
        return "The file can not be read.";
    }
    if (!imported)
        return first.empty() ? std::string("Nothing was imported: the file holds nothing this importer can use.")
                             : "Nothing was imported: " + first;
    if (messages == 0) return {};
    const std::string count = messages == 1 ? std::string("1 statement was") : std::to_string(messages) + " statements were";
    return "Not all of the file was imported: " + count + " skipped or not fully read; the first: " + first
        + ". The program lists them all as comments at its start.";
}

std::string ImportReport::ToolNote(const std::vector<bool>& defined) const
{
    std::vector<int> missing;
    // The tool number is the index: three entries cover tools 0 to 2, and tool 3 counts as
    // missing.
    for (const int tool : lengthTools)
        if (tool < 0 || static_cast<size_t>(tool) >= defined.size() || !defined[static_cast<size_t>(tool)])
            missing.push_back(tool);
    if (missing.empty()) return {};
    std::string list;
    // The set yields ascending numbers, so 9, 2 and 5 read "2, 5 and 9".
    for (size_t k = 0; k < missing.size(); ++k)
        list += (k == 0 ? "" : k + 1 == missing.size() ? " and " : ", ") + std::to_string(missing[k]);
    const bool one = missing.size() == 1;
    if (one)
        return "The tool table does not define tool " + list + ", whose length the program's line G43 H" + list
            + " takes: the program can not be run until the tool table defines it.";
    return "The tool table does not define tools " + list
        + ", whose lengths the program's G43 lines take: the program can not be run until the tool table defines them.";
}
