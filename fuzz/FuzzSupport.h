#pragma once
// Shared by the fuzz targets: the once-per-process set-up every target needs,
// the large mode that grows inputs to real file sizes,
// a zero-terminated copy of an input, and a scratch folder on a RAM disk.

#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class KeptTableLines;

namespace Fuzz
{
/// Locale "C", the G and M code tables, default settings, and the log and
/// status hooks silenced (they would print a line per message otherwise).
/// Safe to call more than once.
void InitOnce();

/// The input as a C string: bytes up to the first zero byte.
std::string Text(const uint8_t* data, size_t size);

/// A folder of this process for files a target writes (on /dev/shm when it
/// exists, where fsync costs nothing); created on first use.
juce::File ScratchFolder();

/// Writes the input as a file with one open, write and close: an empty
/// input makes an empty file (juce::File::replaceWithData deletes the file
/// instead, and costs several more system calls).
void WriteFile(const juce::File& file, const void* bytes, size_t size);

/// A file's bytes, empty when it cannot be read.
std::string Bytes(const juce::File& file);

/// A stream that reads the bytes from memory (also none); the caller closes it.
FILE* ReadStream(const void* bytes, size_t size);

/// A stream that collects what is written into memory: Text() closes it and
/// gives the bytes.
class WriteStream
{
public:
    WriteStream();
    ~WriteStream();
    WriteStream(const WriteStream&) = delete;
    WriteStream& operator=(const WriteStream&) = delete;
    FILE* Stream() const { return stream; }
    std::string Text();

private:
    FILE* stream = nullptr;
    char* buffer = nullptr;
    size_t length = 0;
};

/// The large mode, for inputs of a real file's size: off (0) unless switched
/// on, in a libFuzzer run by the environment variable VT_FUZZ_LARGE (the
/// largest size in bytes, with K or M behind it for kilo- or megabytes; "1"
/// for 4M), in vt_fuzz_replay by its flag -large[=size].
size_t LargeLimit();
void SetLargeLimit(size_t bytes);
/// Reads a size as VT_FUZZ_LARGE and -large give it ("4M", "256K", "1"); 0
/// when it is none.
size_t ParseLargeLimit(const char* text);

/// An input as a reader of a user's file gets it. In the large mode it is
/// grown to a size chosen by its bytes, from itself up to the limit: a run of
/// its lines (or, for one input in four, of its bytes, which makes long lines
/// and long words) is repeated in place, so what comes before and after the
/// run (a file's header and its end) stays where it was. The first `keep`
/// bytes (a target's mode byte) are never repeated. Otherwise the input as it
/// is, not copied. The same input and limit always grow the same way, so a
/// replay meets what the fuzzing run met.
class Input
{
public:
    Input(const uint8_t* data, size_t size, size_t keep = 0);
    const uint8_t* data() const { return bytes; }
    const char* chars() const { return reinterpret_cast<const char*>(bytes); }
    size_t size() const { return length; }
    std::string str() const { return std::string(chars(), length); }

private:
    std::vector<uint8_t> grown;
    const uint8_t* bytes;
    size_t length;
};

/// Where a table file (a class with Read/Write on streams and Load/Save on
/// its file) is read from and written to: memory, or the real file `name`
/// in the scratch folder, which its save replaces through a temporary file.
template <class Table>
struct TableInMemory
{
    int Load(Table& t, const std::string& text)
    {
        FILE* in = ReadStream(text.data(), text.size());
        const int n = t.Read(in);
        std::fclose(in);
        return n;
    }
    bool Save(const Table& t, std::string& text)
    {
        WriteStream out;
        const bool ok = t.Write(out.Stream());
        text = out.Text();
        return ok;
    }
};

template <class Table>
struct TableOnDisk
{
    explicit TableOnDisk(const char* name) : file(ScratchFolder().getChildFile(name)) {}
    ~TableOnDisk() { file.deleteFile(); }
    int Load(Table& t, const std::string& text)
    {
        WriteFile(file, text.data(), text.size());
        return t.Load(file.getFullPathName().toWideCharPointer());
    }
    bool Save(const Table& t, std::string& text)
    {
        const bool ok = t.Save();
        text = Bytes(file);
        return ok;
    }
    const juce::File file;
};

/// Whether an input also takes the round trip through a real file, for the
/// readers' and writers' file paths: about one input in 32, chosen by its
/// bytes so that a replay takes the same way.
bool ThroughFile(const uint8_t* data, size_t size);

/// Hands the input to `roundTrip(where, text)` with the table in memory, or,
/// for the inputs ThroughFile picks, through the real file `name`.
template <class Table, class RoundTrip>
void TableRoundTrip(const uint8_t* data, size_t size, const char* name, RoundTrip roundTrip)
{
    const Input in(data, size);
    const std::string input = in.str();
    if (ThroughFile(in.data(), in.size()))
    {
        TableOnDisk<Table> disk(name);
        roundTrip(disk, input);
    }
    else
    {
        TableInMemory<Table> memory;
        roundTrip(memory, input);
    }
}

/// Stops the process with a message when a property the target checks does
/// not hold; libFuzzer then keeps the input as a crash.
[[noreturn]] void Violation(const char* what);

/// What every importer's program must be: framed by "%" lines, at least
/// `minLines` long, each line within 511 characters and without a line
/// feed, and no number that is not one ("nan", "inf") outside comments.
void CheckProgram(const std::vector<std::string>& lines, size_t minLines);

/// A line of a profile file that could not be read, as the application logs
/// it and its window shows it: the message must be valid UTF-8 and read back
/// whole, whatever bytes the line holds.
void CheckLineNotRead(const char* file, int number, const std::string& text);

/// The same for every kept line of a table file (`tools`: the tool table, else
/// the coordinate systems): the line that cannot be read, or the one a later
/// line of its entry overrides, as the start logs it. Each text once: a file
/// of a million blank lines asks a million times for the same message.
void CheckKeptLines(const char* file, bool tools, const ::KeptTableLines& kept);

inline void Check(bool ok, const char* what)
{
    if (!ok) Violation(what);
}
}
