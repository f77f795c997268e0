#pragma once
// Small file helpers: the length of a file as read, and a line-by-line
// comparison of two text files. No state; safe on any thread.
#include <cstdint>
#include <string>

namespace FileUtil
{
    /// Reads the whole file in 64 KB pieces and stores the bytes read in
    /// *length. 0 on success; -1 when the file cannot be opened or read
    /// (*length is then left as it was).
    int MeasureFile(const std::string& path, int64_t* length);
    /// Compares two text files line by line (a line ends at a line feed; a
    /// carriage return before it is part of the line). 0 when they are equal;
    /// the 1-based number of the first line that differs or that only one of
    /// them has; -1 when either file cannot be opened or read.
    int64_t CompareTextFiles(const std::string& first, const std::string& second);
    /// True when `path` names a regular file (through links). A FIFO, a
    /// device or a folder is not one: opening the first two for reading
    /// can wait without end.
    bool IsRegularFile(const std::string& path);
    /// What `path` is when it exists but is no regular file ("a FIFO", "a
    /// device", "a folder", "a socket", "not a regular file"); empty for a
    /// regular file or nothing there.
    std::string NonRegularKind(const std::string& path);
}
