#include "interpreter/tables/ToolTable.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/tables/TableFileLine.h"
#include "interpreter/text/WideFile.h"
#include "core/Axis.h"
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace
{
// What the entry's comment field holds of a comment: its first bytes up to
// the field's size or a zero byte, without a carriage return at the end,
// which the file's line end would swallow when the table is written back.
void CutComment(const std::string& comment, char (&field)[40])
{
    std::strncpy(field, comment.c_str(), sizeof(field) - 1);
    field[sizeof(field) - 1] = 0;
    for (size_t n = std::strlen(field); n > 0 && field[n - 1] == '\r'; --n) field[n - 1] = 0;
}
}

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
    for (std::string& c : fileComments) c.clear();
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
    for (int t = 0; t < toolCount; ++t) fileComments[t] = other.fileComments[t];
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
            table->fileComments[key].clear();
            table->kept.Anchor(key);
        }
        return;
    }
    const int t = static_cast<int>(std::lround(number));
    table->kept.Define(table->lineNumber, line, t);
    ToolTableEntry& e = table->entries[t];
    e.number = t;
    for (int i = 0; i < 9; ++i) e.offset.axis[i] = words.Get(Axis::Letters[i]);
    e.D = words.Get('D');
    e.I = words.Get('I');
    e.J = words.Get('J');
    const double q = words.Get('Q');
    e.Q = q > INT_MIN && q < INT_MAX ? static_cast<int>(std::lround(q)) : 0;
    CutComment(words.comment, e.comment);
    table->fileComments[t] = words.comment;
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
    KeptTableLines::Writer keptLines(kept, f, [this](int t) { return t >= 0 && t < toolCount && entries[t].number >= 0; });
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
        const std::string comment = CommentToWrite(t);
        if (!comment.empty())
        {
            std::fputc(';', f);
            std::fwrite(comment.data(), 1, comment.size(), f);
        }
        std::fputc('\n', f);
    }
    keptLines.Before(KeptTableLines::atEnd);
    return !std::ferror(f);
}

std::string ToolTable::CommentToWrite(int t) const
{
    const std::string& file = fileComments[t];
    char cut[sizeof(entries[t].comment)];
    CutComment(file, cut);
    if (cut[0] != 0 && std::strcmp(cut, entries[t].comment) == 0) return file;
    return entries[t].comment;
}
