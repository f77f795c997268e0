#pragma once
// The interpreter's coordinate systems 1..300 (G54 is 1), each with its
// offsets and rotation, and the file it was loaded from
// ("CoordinateSystem.txt"), to which Save writes it back.
//
// File line: "N2 X10.0 Y-5.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R30.0".

#include "core/AxisVec.h"
#include <string>

struct CoordSystemEntry
{
    int number;             // 1..300, -1 when unused
    AxisVec offset;
    double R;
};

class CoordSystemTable
{
public:
    static constexpr int systemCount = 300;

    CoordSystemTable() { Clear(); }
    void Clear();
    /// System n (1..300), null outside.
    CoordSystemEntry* GetEntry(int n);
    const CoordSystemEntry* GetEntry(int n) const;
    void CopyFrom(const CoordSystemTable& other);
    int Load(const wchar_t* path);
    bool Save() const;
    const wchar_t* GetFileName() const { return fileName; }

private:
    static void LoadLine(void* self, const std::string& line);

    CoordSystemEntry entries[systemCount];
    wchar_t fileName[4096];
    int loaded = 0;
};
