#include "interpreter/params/ParameterFile.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/state/ModalState.h"
#include "interpreter/tables/SystemParamTable.h"
#include "interpreter/tables/TableFileLine.h"
#include "interpreter/text/WideFile.h"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ParameterFile::ParseLine(const std::string& line, std::string& name, double& value)
{
    if (line.empty() || line[0] == ';' || line[0] == '\r' || line[0] == '\n') return false;
    size_t length = line.size();
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    std::string tokens[2];
    int count = 0;
    size_t pos = 0;
    while (count < 2 && pos < length)
    {
        if (line[pos] == ' ' || line[pos] == '\t') { ++pos; continue; }
        const size_t end = line.find_first_of(" \t", pos);
        const size_t stop = end == std::string::npos || end > length ? length : end;
        tokens[count++] = line.substr(pos, stop - pos);
        pos = stop;
    }
    if (count < 2) return false;
    // The value is read whole, exponent and all, or the line is refused: a
    // number read from its first characters ("1e3" as 1) would be wrong.
    double v = 0.0;
    if (!ReadWholeNumber(tokens[1], v)) return false;
    name = tokens[0];
    value = v;
    return true;
}

bool ParameterFile::ReadLines(const wchar_t* path, std::vector<std::string>& lines, bool& missing)
{
    lines.clear();
    missing = false;
    errno = 0;
    FILE* f = Interpreter::OpenWideFile(path, "r");
    if (f == nullptr)
    {
        missing = errno == ENOENT;
        return false;
    }
    const bool ok = ReadLines(f, lines);
    std::fclose(f);
    return ok;
}

bool ParameterFile::ReadLines(FILE* f, std::vector<std::string>& lines)
{
    lines.clear();
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while ((n = getline(&buffer, &capacity, f)) >= 0)
    {
        // An editor's UTF-8 byte-order mark is no part of the first name.
        const size_t skip = lines.empty() && StartsWithByteOrderMark(buffer, static_cast<size_t>(n)) ? 3 : 0;
        lines.emplace_back(buffer + skip, static_cast<size_t>(n) - skip);
    }
    std::free(buffer);
    return !std::ferror(f);
}

std::string ParameterFile::FormatPersistent(const ModalState& modal)
{
    const AxisVec* groups[3] = { &modal.workOffset, &modal.home1, &modal.home2 };
    const int firstSlots[3] = { SystemParamTable::workOffsetSlot, SystemParamTable::home1Slot,
                                SystemParamTable::home2Slot };
    std::string text;
    for (int g = 0; g < 3; ++g)
    {
        if (g > 0) text += '\n';
        for (int axis = 0; axis < 9; ++axis)
        {
            const double v = groups[g]->axis[axis];
            if (!std::isfinite(v)) continue;
            // An axis whose line could not be read has no value to write: its
            // line stays in the file as it is.
            if (g == 0 && (modal.workOffsetUnreadable & (1u << axis)) != 0) continue;
            char number[400];
            InterpText::FormatNumberExact(number, v);
            text += SystemParamTable::NameOf(firstSlots[g] + axis);
            text += ' ';
            text += number;
            text += '\n';
        }
    }
    return text;
}

bool ParameterFile::IsPersistentName(const std::string& name)
{
    for (int slot = SystemParamTable::workOffsetSlot; slot <= SystemParamTable::home2Slot + 8; ++slot)
    {
        if (!SystemParamTable::IsPersistent(slot)) continue;
        if (InterpText::CompareNoCase(name.c_str(), SystemParamTable::NameOf(slot), SystemParamTable::nameSize) == 0)
            return true;
    }
    return false;
}

namespace
{
bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The work offset axis a persistent name sets, 31 (no axis) for the others.
int WorkOffsetAxisOf(const std::string& name)
{
    for (int axis = 0; axis < 9; ++axis)
        if (InterpText::CompareNoCase(name.c_str(), SystemParamTable::NameOf(SystemParamTable::workOffsetSlot + axis),
                                      SystemParamTable::nameSize) == 0)
            return axis;
    return 31;
}

// The name a line would set, "" for comments and lines without two tokens.
std::string LineName(const std::string& line)
{
    if (line.empty() || line[0] == ';' || line[0] == '\r' || line[0] == '\n') return {};
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    const size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos) return {};
    return line.substr(start, end - start);
}
}

bool ParameterFile::Write(const wchar_t* path, const std::string& block, unsigned unreadableWorkOffsets)
{
    std::vector<std::string> old;
    bool missing = false;
    // A file that exists but cannot be read would lose the user's lines.
    if (!ReadLines(path, old, missing) && !missing) return false;
    AtomicFileWriter out(path);
    if (out.Stream() == nullptr) return false;
    const bool written = Write(out.Stream(), old, block, unreadableWorkOffsets);
    return out.Commit() && written;
}

bool ParameterFile::Write(FILE* f, const std::vector<std::string>& old, const std::string& block,
                          unsigned unreadableWorkOffsets)
{
    for (const std::string& line : old)
    {
        // A persistent line that cannot be read stays: the block below sets
        // the value after it, and the user's text is not lost.
        std::string name;
        double value = 0.0;
        if (IsBlank(line)) continue;
        // A readable line of an axis whose later line cannot be read stays
        // as well: the block writes no value for that axis, and dropping the
        // line would lose the value the file gave it.
        const std::string lineName = LineName(line);
        if (IsPersistentName(lineName) && ParseLine(line, name, value)
            && (unreadableWorkOffsets & (1u << WorkOffsetAxisOf(lineName))) == 0)
            continue;
        std::fwrite(line.data(), 1, line.size(), f);
        if (line.back() != '\n') std::fputc('\n', f);
    }
    std::fwrite(block.data(), 1, block.size(), f);
    return !std::ferror(f);
}

int ParameterFile::ApplyPersistentParam(ModalState& modal, int slot, double value)
{
    if (slot >= SystemParamTable::workOffsetSlot && slot < SystemParamTable::workOffsetSlot + 9)
        modal.workOffset.axis[slot - SystemParamTable::workOffsetSlot] = value;
    else if (slot >= SystemParamTable::home1Slot && slot < SystemParamTable::home1Slot + 9)
        modal.home1.axis[slot - SystemParamTable::home1Slot] = value;
    else if (slot >= SystemParamTable::home2Slot && slot < SystemParamTable::home2Slot + 9)
        modal.home2.axis[slot - SystemParamTable::home2Slot] = value;
    return 0;
}
