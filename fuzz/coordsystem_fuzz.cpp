// The coordinate-system file ("CoordinateSystem.txt"): any text is read
// without fault; a table written back reads as the same table (every system,
// every unreadable system, every kept line), and writing that again gives the
// same text.
#include "FuzzSupport.h"
#include "interpreter/tables/CoordSystemTable.h"

namespace
{
std::wstring Wide(const juce::File& f)
{
    return f.getFullPathName().toWideCharPointer();
}

bool Same(const CoordSystemEntry& a, const CoordSystemEntry& b)
{
    if (a.number != b.number) return false;
    if (a.number < 0) return true;
    for (int i = 0; i < 9; ++i)
        if (a.offset.axis[i] != b.offset.axis[i]) return false;
    return a.R == b.R;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const juce::File file = Fuzz::ScratchFolder().getChildFile("CoordinateSystem.txt");
    Fuzz::WriteFile(file, data, size);
    static CoordSystemTable table, back;
    table.Clear();
    Fuzz::Check(table.Load(Wide(file).c_str()) >= 0, "a readable file did not load");
    for (int n = 1; n <= CoordSystemTable::systemCount; ++n)
    {
        const CoordSystemEntry* e = table.GetEntry(n);
        Fuzz::Check(e->number == -1 || e->number == n, "an entry holds another system's number");
        if (e->number < 0) continue;
        for (double v : e->offset.axis) Fuzz::Check(std::isfinite(v), "a loaded offset is not finite");
        Fuzz::Check(std::isfinite(e->R), "a loaded rotation is not finite");
    }
    Fuzz::Check(table.Save(), "the table could not be written");
    const std::string first = Fuzz::Bytes(file);
    back.Clear();
    Fuzz::Check(back.Load(Wide(file).c_str()) >= 0, "a written table does not read back");
    for (int n = 1; n <= CoordSystemTable::systemCount; ++n)
    {
        Fuzz::Check(Same(*table.GetEntry(n), *back.GetEntry(n)), "a system changed through writing");
        Fuzz::Check((table.Unreadable(n) == nullptr) == (back.Unreadable(n) == nullptr),
                    "an unreadable system changed through writing");
    }
    Fuzz::Check(table.Kept().All().size() == back.Kept().All().size(), "kept lines changed through writing");
    Fuzz::Check(back.Save(), "the table could not be written again");
    Fuzz::Check(Fuzz::Bytes(file) == first, "writing the table again changed the file");
    file.deleteFile();
    return 0;
}
