#pragma once
// The interpreter's tool table: 301 tools (T0..T300), each with its offsets,
// diameter, I, J, Q and a short comment, and the file it was loaded from
// ("ToolTable.txt"), to which Save writes it back.
//
// File line: "T3 D6.0 X0.0 Y0.0 Z-12.5 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 I0.0 J0.0 Q0;End mill".
// Values are written with as many decimals as they need to read back exactly.
// Lines that set no tool (comments, blank lines, lines that cannot be read)
// are kept and written back in their places. A tool whose last line in the
// file cannot be read is unreadable: using it is an error, never a tool of
// length 0, until something sets it again.

#include "core/AxisVec.h"
#include "interpreter/tables/TableFileLine.h"
#include <cstdio>
#include <string>

struct ToolTableEntry
{
    int number;             // 0..300, -1 when unused
    AxisVec offset;
    double D;
    double I;
    double J;
    int Q;
    char comment[40];       // at most 39 bytes, terminated
};

class ToolTable
{
public:
    static constexpr int toolCount = 301;

    ToolTable() { Clear(); }
    void Clear();
    ToolTableEntry* GetEntry(int n);
    const ToolTableEntry* GetEntry(int n) const;
    void CopyFrom(const ToolTable& other);
    /// Stores the path and reads the file over the current entries: the number
    /// of lines stored, -1 when the file cannot be opened.
    int Load(const wchar_t* path);
    /// Writes every used entry to the stored file, replacing it only once the
    /// whole text is on disk. False when it could not be written.
    bool Save() const;
    /// Load and Save without the file: the lines of an open stream (a read
    /// error gives -1), and the file's text into one. The stream stays open.
    int Read(FILE* stream);
    bool Write(FILE* stream) const;
    const wchar_t* GetFileName() const { return fileName; }

    /// The file's line for tool n when that line cannot be read and nothing
    /// has set the tool since; null otherwise.
    const KeptTableLines::Line* Unreadable(int n) const;
    /// The lines of the loaded file that set no tool.
    const KeptTableLines& Kept() const { return kept; }

private:
    static void LoadLine(void* self, const std::string& line);
    /// The comment to write for tool t: the file's own while the entry still
    /// holds what was read of it, else the entry's.
    std::string CommentToWrite(int t) const;

    ToolTableEntry entries[toolCount];
    // Each tool's comment as its file line had it, however long: the entry's
    // field holds only its first bytes, and a rewrite must not cut the file.
    std::string fileComments[toolCount];
    KeptTableLines kept;
    int lineNumber = 0;
    wchar_t fileName[4096];
    int loaded = 0;
};
