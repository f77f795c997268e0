#pragma once
// Reading of one line of the tool-table and coordinate-system files: the words
// before the first ";" (one letter and a plain number each, split at spaces)
// and, for the tool table, the comment after it.

#include <cstdio>
#include <string>

struct TableFileLine
{
    static constexpr int letterCount = 26;
    bool present[letterCount] = {};
    double value[letterCount] = {};
    std::string comment;

    /// False when a word has no number or a letter outside `allowed`: the
    /// whole line is then skipped.
    bool Parse(const std::string& line, const char* allowed);
    bool Has(char letter) const { return present[letter - 'A']; }
    double Get(char letter) const { return present[letter - 'A'] ? value[letter - 'A'] : 0.0; }
};

/// Reads every line of a text file of any length (a long line is never cut
/// into pieces that would read as lines of their own). False when the file
/// cannot be opened.
bool ReadTableFileLines(const wchar_t* path, void (*onLine)(void* context, const std::string& line), void* context);

/// Writes a value of a table file: the shortest text that reads back as the
/// same double; a value that is not finite (which no reader accepts) as 0.0.
void PrintTableNumber(FILE* stream, double value);
