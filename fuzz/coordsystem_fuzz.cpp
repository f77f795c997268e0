// The coordinate-system file ("CoordinateSystem.txt"): any text is read
// without fault; a table written back reads as the same table (every system,
// every unreadable system, every kept line), and writing that again gives the
// same text.
// Read and written in memory; one input in 32 takes the way through a real
// file as the program does.
#include "FuzzSupport.h"
#include "interpreter/tables/CoordSystemTable.h"
#include <cstdio>
#include <string>

namespace
{
bool Same(const CoordSystemEntry& a, const CoordSystemEntry& b)
{
    if (a.number != b.number) return false;
    if (a.number < 0) return true;
    for (int i = 0; i < 9; ++i)
        if (a.offset.axis[i] != b.offset.axis[i]) return false;
    return a.R == b.R;
}
}

template <class Where>
void RoundTrip(Where& where, const std::string& input)
{
    static CoordSystemTable table, back;
    table.Clear();
    Fuzz::Check(where.Load(table, input) >= 0, "a readable file did not load");
    for (int n = 1; n <= CoordSystemTable::systemCount; ++n)
    {
        const CoordSystemEntry* e = table.GetEntry(n);
        Fuzz::Check(e->number == -1 || e->number == n, "an entry holds another system's number");
        if (e->number < 0) continue;
        for (double v : e->offset.axis) Fuzz::Check(std::isfinite(v), "a loaded offset is not finite");
        Fuzz::Check(std::isfinite(e->R), "a loaded rotation is not finite");
    }
    Fuzz::CheckKeptLines("CoordinateSystem.txt", false, table.Kept());
    std::string first, second;
    Fuzz::Check(where.Save(table, first), "the table could not be written");
    back.Clear();
    Fuzz::Check(where.Load(back, first) >= 0, "a written table does not read back");
    for (int n = 1; n <= CoordSystemTable::systemCount; ++n)
    {
        Fuzz::Check(Same(*table.GetEntry(n), *back.GetEntry(n)), "a system changed through writing");
        Fuzz::Check((table.Unreadable(n) == nullptr) == (back.Unreadable(n) == nullptr),
                    "an unreadable system changed through writing");
    }
    Fuzz::Check(table.Kept().All().size() == back.Kept().All().size(), "kept lines changed through writing");
    Fuzz::Check(where.Save(back, second), "the table could not be written again");
    Fuzz::Check(second == first, "writing the table again changed the file");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    Fuzz::TableRoundTrip<CoordSystemTable>(data, size, "CoordinateSystem.txt", [](auto& where, const std::string& input) { RoundTrip(where, input); });
    return 0;
}
