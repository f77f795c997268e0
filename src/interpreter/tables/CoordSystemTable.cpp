#include "interpreter/tables/CoordSystemTable.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/tables/TableFileLine.h"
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
}

void CoordSystemTable::LoadLine(void* self, const std::string& line)
{
    auto* table = static_cast<CoordSystemTable*>(self);
    TableFileLine words;
    if (!words.Parse(line, "XYZABCUVWRN") || !words.Has('N')) return;
    const int n = static_cast<int>(std::lround(words.Get('N')));
    if (n < 1 || n > systemCount) return;
    CoordSystemEntry& e = table->entries[n - 1];
    e.number = n;
    for (int i = 0; i < 9; ++i) e.offset.axis[i] = words.Get(Axis::Letters[i]);
    e.R = words.Get('R');
    ++table->loaded;
}

int CoordSystemTable::Load(const wchar_t* path)
{
    fileName[0] = 0;
    if (path != nullptr) { std::wcsncpy(fileName, path, 4095); fileName[4095] = 0; }
    loaded = 0;
    if (!ReadTableFileLines(path, &CoordSystemTable::LoadLine, this)) return -1;
    return loaded;
}

bool CoordSystemTable::Save() const
{
    AtomicFileWriter out(fileName);
    FILE* f = out.Stream();
    if (f == nullptr) return false;
    for (const CoordSystemEntry& e : entries)
    {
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
    return out.Commit();
}
