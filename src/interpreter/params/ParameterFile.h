#pragma once
// The profile's parameter file ("Parameters.txt"): one parameter a line, the
// name, one space and the value. The program owns the lines of the persistent
// parameters (_workoff_<axis>, _home1_<axis>, _home2_<axis>) and rewrites them
// at the end of a run; every other line belongs to the user (comments, plain
// parameters such as _start_firstline) and is kept as it is.
//
// Values are written with as many decimals as they need to read back exactly;
// an unset (NaN) or infinite value is not written. Lines are read whole,
// whatever their length. The file is replaced only once the new text is on
// disk (temporary file, then rename). No state; callers serialise access to
// one file.

#include <cstdio>
#include <string>
#include <vector>

struct ModalState;

class ParameterFile
{
public:
    /// One line: true with the name and the value when it holds a parameter.
    /// A line starting with ";", "\r" or "\n" is none; the first two
    /// space-separated tokens count; the value token must be a whole number
    /// (exponents read; "1e3" is 1000, "12,5" or "5mm" no parameter).
    static bool ParseLine(const std::string& line, std::string& name, double& value);

    /// Every line of the file, line feeds kept. False when it cannot be read;
    /// `missing` then tells whether it does not exist at all.
    static bool ReadLines(const wchar_t* path, std::vector<std::string>& lines, bool& missing);
    /// The same from an open stream, which stays open. False on a read error.
    static bool ReadLines(FILE* stream, std::vector<std::string>& lines);

    /// The persistent lines of the modal state: work offsets, an empty line,
    /// home 1, an empty line, home 2; an unset axis gives no line.
    static std::string FormatPersistent(const ModalState& modal);

    /// Whether a name is one of the 27 persistent parameters (any letter case).
    static bool IsPersistentName(const std::string& name);

    /// Replaces the file's persistent lines with `block`: the lines it does
    /// not own come first, in their order (blank lines dropped; a persistent
    /// line that cannot be read is kept), then the block. False when the old file could not be read or the new one not
    /// written; the old file is then left untouched. The work offset axes
    /// of `unreadableWorkOffsets` (bit per axis) have no line in the block:
    /// their readable lines stay too, so the file keeps their values.
    static bool Write(const wchar_t* path, const std::string& block, unsigned unreadableWorkOffsets = 0);
    /// The text Write puts in place of a file of the lines `old`, into an open
    /// stream. False on a write error.
    static bool Write(FILE* stream, const std::vector<std::string>& old, const std::string& block,
                      unsigned unreadableWorkOffsets = 0);

    /// A loaded value into the modal state when `slot` is persistent (83..91
    /// work offset, 150..158 home 1, 159..167 home 2); other slots are
    /// ignored. Always 0.
    static int ApplyPersistentParam(ModalState& modal, int slot, double value);
};
