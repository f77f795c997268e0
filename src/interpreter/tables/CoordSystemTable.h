#pragma once
// The interpreter's coordinate systems 1..300 (G54 is 1), each with its
// offsets and rotation, and the file it was loaded from
// ("CoordinateSystem.txt"), to which Save writes it back.
//
// File line: "N2 X10.0 Y-5.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R30.0".
// Lines that set no system are kept and written back in their places; a
// system whose last line cannot be read is unreadable: selecting or changing
// it is an error until something sets it again.

#include "core/AxisVec.h"
#include "interpreter/tables/TableFileLine.h"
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
    /// Load and Save without the file: the lines of an open stream (a read
    /// error gives -1), and the file's text into one. The stream stays open.
    int Read(FILE* stream);
    bool Write(FILE* stream) const;
    const wchar_t* GetFileName() const { return fileName; }

    /// The file's line for system n when that line cannot be read and nothing
    /// has set the system since; null otherwise.
    const KeptTableLines::Line* Unreadable(int n) const;
    const KeptTableLines& Kept() const { return kept; }

private:
    static void LoadLine(void* self, const std::string& line);

    CoordSystemEntry entries[systemCount];
    KeptTableLines kept;
    int lineNumber = 0;
    wchar_t fileName[4096];
    int loaded = 0;
};
