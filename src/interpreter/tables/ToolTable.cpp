#include "interpreter/tables/ToolTable.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/tables/TableFileLine.h"
#include "interpreter/text/WideFile.h"
#include "core/Axis.h"
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

void ToolTable::Clear()
{
    for (ToolTableEntry& e : entries)
    {
        e.number = -1;
        e.offset.Clear();
        e.D = e.I = e.J = 0.0;
        e.Q = 0;
        e.comment[0] = 0;
    }
    fileName[0] = 0;
    kept.Clear();
}

ToolTableEntry* ToolTable::GetEntry(int n)
{
    return n >= 0 && n < toolCount ? &entries[n] : nullptr;
}

const ToolTableEntry* ToolTable::GetEntry(int n) const
{
    return n >= 0 && n < toolCount ? &entries[n] : nullptr;
}

void ToolTable::CopyFrom(const ToolTable& other)
{
    if (&other == this) return;
    std::memcpy(entries, other.entries, sizeof(entries));
    std::memcpy(fileName, other.fileName, sizeof(fileName));
    kept = other.kept;
}

void ToolTable::LoadLine(void* self, const std::string& line)
{
    auto* table = static_cast<ToolTable*>(self);
    ++table->lineNumber;
    TableFileLine words;
    const bool read = words.Parse(line, "XYZABCUVWDIJQT") && words.Has('T');
    const double number = words.Get('T');
    if (!read || !(number > -0.5 && number < toolCount - 0.5))
    {
        // The tool a line is meant for is kept from being used with values
        // it never had: what the file last says of it cannot be read.
        const int key = TableFileLine::KeyOf(line, 'T', 0, toolCount - 1);
        table->kept.Keep(table->lineNumber, line, key);
        if (key >= 0)
        {
            ToolTableEntry& e = table->entries[key];
            e.number = -1;
            e.offset.Clear();
            e.D = e.I = e.J = 0.0;
            e.Q = 0;
            e.comment[0] = 0;
            table->kept.Anchor(key);
        }
        return;
    }
    const int t = static_cast<int>(std::lround(number));
    table->kept.Anchor(t);
    ToolTableEntry& e = table->entries[t];
    e.number = t;
    for (int i = 0; i < 9; ++i) e.offset.axis[i] = words.Get(Axis::Letters[i]);
    e.D = words.Get('D');
    e.I = words.Get('I');
    e.J = words.Get('J');
    const double q = words.Get('Q');
    e.Q = q > INT_MIN && q < INT_MAX ? static_cast<int>(std::lround(q)) : 0;
    std::strncpy(e.comment, words.comment.c_str(), sizeof(e.comment) - 1);
    e.comment[sizeof(e.comment) - 1] = 0;
    // A comment cut short (at its length or at a zero byte) may end in a
    // carriage return, which the file's line end would swallow when the
    // table is written back: the comment kept is the one the file will hold.
    for (size_t n = std::strlen(e.comment); n > 0 && e.comment[n - 1] == '\r'; --n) e.comment[n - 1] = 0;
    ++table->loaded;
}

const KeptTableLines::Line* ToolTable::Unreadable(int n) const
{
    const ToolTableEntry* e = GetEntry(n);
    return e != nullptr && e->number < 0 ? kept.Unreadable(n) : nullptr;
}

int ToolTable::Load(const wchar_t* path)
{
    return LoadTableFile(fileName, path, [this](FILE* f) { return Read(f); });
}

int ToolTable::Read(FILE* stream)
{
    loaded = 0;
    lineNumber = 0;
    kept.Clear();
    const bool read = stream != nullptr && ReadTableStreamLines(stream, &ToolTable::LoadLine, this);
    kept.Finish();
    return read ? loaded : -1;
}

bool ToolTable::Save() const
{
    AtomicFileWriter out(fileName);
    if (out.Stream() == nullptr) return false;
    const bool written = Write(out.Stream());
    return out.Commit() && written;
}

bool ToolTable::Write(FILE* f) const
{
    KeptTableLines::Writer keptLines(kept, f);
    for (int t = 0; t < toolCount; ++t)
    {
        keptLines.Before(t);
        const ToolTableEntry& e = entries[t];
        if (e.number < 0) continue;
        std::fprintf(f, "T%d D", e.number);
        PrintTableNumber(f, e.D);
        for (int i = 0; i < 9; ++i)
        {
            std::fprintf(f, " %c", Axis::Letters[i]);
            PrintTableNumber(f, e.offset.axis[i]);
        }
        std::fputs(" I", f);
        PrintTableNumber(f, e.I);
        std::fputs(" J", f);
        PrintTableNumber(f, e.J);
        std::fprintf(f, " Q%d", e.Q);
        if (e.comment[0] != 0) std::fprintf(f, ";%s", e.comment);
        std::fputc('\n', f);
    }
    keptLines.Before(KeptTableLines::atEnd);
    return !std::ferror(f);
}
