/*
 * Keeps numbered coordinate systems in a fixed array and moves them between memory and a text
 * file. Load has Read go through the stream; Read hands each line to LoadLine, which fills an
 * entry or puts the line in `kept`. Write goes through the systems in number order and gives the
 * kept lines their turn in between. Number n sits at index n - 1, and a number of -1 marks an
 * unused entry.
 */
#include "interpreter/tables/CoordSystemTable.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/tables/TableFileLine.h"
#include "interpreter/text/WideFile.h"
#include "core/Axis.h"
#include <cmath>
#include <cstring>
#include <cwchar>

void CoordSystemTable::Clear()
{
    for (CoordSystemEntry& e : entries)
    {
        e.number = -1;
        e.offset.Clear();
        e.R = 0.0;
    }
    fileName[0] = 0;
    kept.Clear();
}

CoordSystemEntry* CoordSystemTable::GetEntry(int n)
{
    return n >= 1 && n <= systemCount ? &entries[n - 1] : nullptr;
}

const CoordSystemEntry* CoordSystemTable::GetEntry(int n) const
{
    return n >= 1 && n <= systemCount ? &entries[n - 1] : nullptr;
}

void CoordSystemTable::CopyFrom(const CoordSystemTable& other)
{
    if (&other == this) return;
    std::memcpy(entries, other.entries, sizeof(entries));
    std::memcpy(fileName, other.fileName, sizeof(fileName));
    kept = other.kept;
}

void CoordSystemTable::LoadLine(void* self, const std::string& line)
{
    auto* table = static_cast<CoordSystemTable*>(self);
    ++table->lineNumber;
    TableFileLine words;
    const bool read = words.Parse(line, "XYZABCUVWRN") && words.Has('N');
    const double number = words.Get('N');
    // The negated test also turns away NaN. The bounds match the rounding below: 300.4 becomes
    // 300, while 300.5 would round to 301, past the array.
    if (!read || !(number > 0.5 && number < systemCount + 0.5))
    {
        const int key = TableFileLine::KeyOf(line, 'N', 1, systemCount);
        table->kept.Keep(table->lineNumber, line, key);
        // A rejected line whose number can still be told empties that system, so an earlier good
        // line for it does not stand and Unreadable can report it.
        if (key >= 1)
        {
            CoordSystemEntry& e = table->entries[key - 1];
            e.number = -1;
            e.offset.Clear();
            e.R = 0.0;
            table->kept.Anchor(key);
        }
        return;
    }
    const int n = static_cast<int>(std::lround(number));
    table->kept.Define(table->lineNumber, line, n);
    CoordSystemEntry& e = table->entries[n - 1];
    e.number = n;
    for (int i = 0; i < 9; ++i) e.offset.axis[i] = words.Get(Axis::Letters[i]);
    e.R = words.Get('R');
    ++table->loaded;
}

const KeptTableLines::Line* CoordSystemTable::Unreadable(int n) const
{
    const CoordSystemEntry* e = GetEntry(n);
    return e != nullptr && e->number < 0 ? kept.Unreadable(n) : nullptr;
}

int CoordSystemTable::Load(const wchar_t* path)
{
    return LoadTableFile(fileName, path, [this](FILE* f) { return Read(f); });
}

// Entries are not reset here: a system the stream does not name keeps its values. The result
// counts accepted lines, so two good lines for N2 count as 2 and the later one wins.
int CoordSystemTable::Read(FILE* stream)
{
    loaded = 0;
    lineNumber = 0;
    kept.Clear();
    const bool read = stream != nullptr && ReadTableStreamLines(stream, &CoordSystemTable::LoadLine, this);
    kept.Finish();
    return read ? loaded : -1;
}

bool CoordSystemTable::Save() const
{
    AtomicFileWriter out(fileName);
    if (out.Stream() == nullptr) return false;
    const bool written = Write(out.Stream());
    return out.Commit() && written;
}

bool CoordSystemTable::Write(FILE* f) const
{
    KeptTableLines::Writer keptLines(kept, f, [this](int n) { return n >= 1 && n <= systemCount && entries[n - 1].number > 0; });
    for (int n = 1; n <= systemCount; ++n)
    {
        // Comes before the skip below, so that kept lines get their turn at unused systems too.
        keptLines.Before(n);
        const CoordSystemEntry& e = entries[n - 1];
        if (e.number <= 0) continue;
        std::fprintf(f, "N%d", e.number);
        for (int i = 0; i < 9; ++i)
        {
            std::fprintf(f, " %c", Axis::Letters[i]);
            PrintTableNumber(f, e.offset.axis[i]);
        }
        std::fputs(" R", f);
        PrintTableNumber(f, e.R);
        std::fputc('\n', f);
    }
    keptLines.Before(KeptTableLines::atEnd);
    return !std::ferror(f);
}
