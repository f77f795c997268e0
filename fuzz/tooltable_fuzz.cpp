// The tool-table file ("ToolTable.txt"): any text is read without fault; a
// table written back reads as the same table (every tool, every unreadable
// tool, every kept line), and writing that again gives the same text.
// Read and written in memory; one input in 32 takes the way through a real
// file as the program does.
#include "FuzzSupport.h"
#include "interpreter/tables/ToolTable.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
bool Same(const ToolTableEntry& a, const ToolTableEntry& b)
{
    if (a.number != b.number) return false;
    if (a.number < 0) return true;
    for (int i = 0; i < 9; ++i)
        if (a.offset.axis[i] != b.offset.axis[i]) return false;
    return a.D == b.D && a.I == b.I && a.J == b.J && a.Q == b.Q && std::strcmp(a.comment, b.comment) == 0;
}

std::string Kept(const KeptTableLines& k)
{
    std::string all;
    for (const KeptTableLines::Line& l : k.All()) all += l.text + '\n';
    return all;
}
}

template <class Where>
void RoundTrip(Where& where, const std::string& input)
{
    static ToolTable table, back;     // 301 tools each: built once
    table.Clear();
    const int loaded = where.Load(table, input);
    Fuzz::Check(loaded >= 0, "a readable file did not load");
    for (int t = 0; t < ToolTable::toolCount; ++t)
    {
        const ToolTableEntry* e = table.GetEntry(t);
        Fuzz::Check(e->number == -1 || e->number == t, "an entry holds another tool's number");
        if (e->number < 0) continue;
        for (double v : e->offset.axis) Fuzz::Check(std::isfinite(v), "a loaded offset is not finite");
        Fuzz::Check(std::isfinite(e->D) && std::isfinite(e->I) && std::isfinite(e->J), "a loaded value is not finite");
        Fuzz::Check(std::strlen(e->comment) < sizeof(e->comment), "a comment is not terminated");
    }
    Fuzz::CheckKeptLines("ToolTable.txt", true, table.Kept());
    std::string first, second;
    Fuzz::Check(where.Save(table, first), "the table could not be written");

    back.Clear();
    Fuzz::Check(where.Load(back, first) >= 0, "a written table does not read back");
    for (int t = 0; t < ToolTable::toolCount; ++t)
    {
        Fuzz::Check(Same(*table.GetEntry(t), *back.GetEntry(t)), "a tool changed through writing");
        Fuzz::Check((table.Unreadable(t) == nullptr) == (back.Unreadable(t) == nullptr),
                    "an unreadable tool changed through writing");
    }
    Fuzz::Check(Kept(table.Kept()).size() == Kept(back.Kept()).size(), "kept lines changed through writing");
    Fuzz::Check(where.Save(back, second), "the table could not be written again");
    Fuzz::Check(second == first, "writing the table again changed the file");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    Fuzz::TableRoundTrip<ToolTable>(data, size, "ToolTable.txt", [](auto& where, const std::string& input) { RoundTrip(where, input); });
    return 0;
}
