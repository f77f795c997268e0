#pragma once
// Reading of one line of the tool-table and coordinate-system files: the words
// before the first ";" (one letter and a number each, split at blanks and tabs
// and before a letter that follows a number) and,
// for the tool table, the comment after it; and the lines a table could not
// read, which it keeps so that writing the table back loses none of them.

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/// A number written whole: sign, digits with at most one point, an optional
/// exponent, nothing else (no blanks, no "inf" or "nan", no hexadecimal), and
/// finite. False for anything else: a number is never read from its first
/// characters alone.
bool ReadWholeNumber(const std::string& text, double& value);

/// Opens a table file and hands it to `read`, remembering `path` in
/// `fileName` for the table's later saves. A file that cannot be opened is
/// handed as null (the table empties) and gives -1.
int LoadTableFile(wchar_t (&fileName)[4096], const wchar_t* path, const std::function<int(FILE*)>& read);

struct TableFileLine
{
    static constexpr int letterCount = 26;
    bool present[letterCount] = {};
    double value[letterCount] = {};
    std::string comment;

    /// False when a word is not a letter of `allowed` followed by a whole
    /// number: the line cannot be read.
    bool Parse(const std::string& line, const char* allowed);
    bool Has(char letter) const { return present[letter - 'A']; }
    double Get(char letter) const { return present[letter - 'A'] ? value[letter - 'A'] : 0.0; }

    /// The entry a line is meant for, also when it cannot be read: its first
    /// word when that is `letter` and a number in first..last (rounded); -1
    /// when there is none or the line begins with ";" (a comment).
    static int KeyOf(const std::string& line, char letter, int first, int last);
};

/// The lines of a table file that set no entry (comments, blank lines, lines
/// that cannot be read, lines whose entry a later line defines again), in
/// file order, each tied to the entry of the next line that names one, so
/// that a rewrite puts them back where they were: before that entry's line.
/// A line that cannot be read but names its entry is tied to that entry;
/// such an entry is "unreadable" until something sets it again.
///
/// Of two lines that define one entry the later counts, as it always did;
/// the earlier is kept (a rewrite must not drop what the file said without a
/// word) and named, and it goes with its entry when the entry is deleted,
/// so that it never brings a deleted entry back.
class KeptTableLines
{
public:
    static constexpr int atEnd = INT_MAX;
    struct Line
    {
        int anchor = atEnd;     // the entry it is written before, atEnd after all
        int number = 0;         // 1-based line number in the file it came from
        int key = -1;           // the entry it names but could not set, else -1
        int supersededEntry = -1;  // the entry it defined before line `laterNumber` did again, else -1
        int laterNumber = 0;
        std::string text;       // without its line feed
    };

    void Clear()
    {
        lines.clear();
        pending = 0;
        definitions.clear();
        superseded.clear();
        unreadableAt.clear();
    }
    /// A line that set no entry; `key` as above. A line that names its entry
    /// replaces an earlier definition of it (kept).
    void Keep(int number, const std::string& raw, int key);
    /// A line that set entry `key`: an earlier definition of it is kept.
    /// Ties the lines kept since the last line naming an entry to it.
    void Define(int number, const std::string& raw, int key);
    /// A line that names entry `key` (read or not): ties the lines kept
    /// since the last such line to it.
    void Anchor(int key);
    /// Ties the lines still untied to the end of the file.
    void Finish();
    /// Writes the kept lines in a rewrite: Before(n) ahead of entry n's line,
    /// for n rising, then Before(atEnd). `inUse` tells whether entry n is
    /// used now: the lines a later line superseded go with a deleted entry
    /// (one neither used nor unreadable).
    class Writer
    {
    public:
        Writer(const KeptTableLines& kept, FILE* stream, const std::function<bool(int entry)>& inUse);
        void Before(int anchor);

    private:
        std::vector<const Line*> order;
        size_t next = 0;
        FILE* stream;
    };
    /// The last kept line that names `key` and could not be read, null when
    /// none. Known once the file is read (Finish).
    const Line* Unreadable(int key) const;
    const std::vector<Line>& All() const { return lines; }

private:
    /// The entry's earlier definition, if any, becomes a kept line.
    void Supersede(int key, int laterNumber);

    std::vector<Line> lines;
    size_t pending = 0;     // lines[pending..] are not tied yet
    /// While reading: the line that last defined each entry (number, text).
    std::unordered_map<int, std::pair<int, std::string>> definitions;
    /// While reading: the lines a later line overrode, found after the lines
    /// that follow them; Finish merges them in by their numbers.
    std::vector<Line> superseded;
    /// The index in `lines` of each entry's last unreadable line: asked for
    /// every entry, a scan of the lines each time would cost their number
    /// three hundred times over.
    std::unordered_map<int, size_t> unreadableAt;
};

/// True when `bytes` begin with the UTF-8 byte-order mark.
bool StartsWithByteOrderMark(const char* bytes, size_t n);

/// Reads every line of a text file of any length (a long line is never cut
/// into pieces that would read as lines of their own). False when the file
/// cannot be opened.
bool ReadTableFileLines(const wchar_t* path, void (*onLine)(void* context, const std::string& line), void* context);
/// The same from an open stream, which stays open. False on a read error.
/// A UTF-8 byte-order mark before the first line is no part of it.
bool ReadTableStreamLines(FILE* stream, void (*onLine)(void* context, const std::string& line), void* context);

/// Writes a value of a table file: the shortest text that reads back as the
/// same double; a value that is not finite (which no reader accepts) as 0.0.
void PrintTableNumber(FILE* stream, double value);

/// The text of a kept line for a message: at most 80 bytes, control bytes
/// shown as "?".
std::string ShortLineText(const std::string& text);
