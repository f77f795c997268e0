#pragma once
// What this process has read so far, and a file made large without its
// bytes: a reader that refuses a file by its size must be seen not to read
// it, whatever the time a read would take on the machine at hand.
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

namespace BytesRead
{
/// The bytes this process passed through read(2) and its kin so far
/// (/proc/self/io "rchar"); -1 where the system does not say.
inline int64_t SoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

/// Writes `head` to `path` and makes the file `size` bytes long, the rest a
/// hole of zero bytes that takes no room on the disk. False on failure.
inline bool SparseFile(const std::string& path, const std::string& head, int64_t size)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << head;
        if (!out) return false;
    }
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}
}
