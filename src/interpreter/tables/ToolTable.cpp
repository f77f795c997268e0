#include "interpreter/tables/ToolTable.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/tables/TableFileLine.h"
#include "core/Axis.h"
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
}

void ToolTable::LoadLine(void* self, const std::string& line)
{
    auto* table = static_cast<ToolTable*>(self);
    TableFileLine words;
    if (!words.Parse(line, "XYZABCUVWDIJQT") || !words.Has('T')) return;
    const int t = static_cast<int>(std::lround(words.Get('T')));
    if (t < 0 || t >= toolCount) return;
    ToolTableEntry& e = table->entries[t];
    e.number = t;
    for (int i = 0; i < 9; ++i) e.offset.axis[i] = words.Get(Axis::Letters[i]);
    e.D = words.Get('D');
    e.I = words.Get('I');
    e.J = words.Get('J');
    e.Q = static_cast<int>(std::lround(words.Get('Q')));
    std::strncpy(e.comment, words.comment.c_str(), sizeof(e.comment) - 1);
    e.comment[sizeof(e.comment) - 1] = 0;
    ++table->loaded;
}

int ToolTable::Load(const wchar_t* path)
{
    fileName[0] = 0;
    if (path != nullptr) { std::wcsncpy(fileName, path, 4095); fileName[4095] = 0; }
    loaded = 0;
    if (!ReadTableFileLines(path, &ToolTable::LoadLine, this)) return -1;
    return loaded;
}

bool ToolTable::Save() const
{
    AtomicFileWriter out(fileName);
    FILE* f = out.Stream();
    if (f == nullptr) return false;
    for (const ToolTableEntry& e : entries)
    {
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
    return out.Commit();
}
