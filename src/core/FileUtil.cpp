#include "core/FileUtil.h"
#include <cstdio>
#include <sys/stat.h>
#include <memory>
#include <vector>

namespace
{
    struct FileCloser
    {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    using File = std::unique_ptr<FILE, FileCloser>;

    // One line without its line feed; false at the end of the file (or on a
    // read error, which *failed reports).
    bool ReadLine(FILE* f, std::string& line, bool* failed)
    {
        line.clear();
        int c = 0;
        while ((c = std::fgetc(f)) != EOF)
        {
            if (c == '\n') return true;
            line += static_cast<char>(c);
        }
        if (std::ferror(f)) *failed = true;
        return !line.empty();
    }
}

int FileUtil::MeasureFile(const std::string& path, int64_t* length)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return -1;
    std::vector<char> piece(64 * 1024);
    int64_t total = 0;
    size_t n = 0;
    while ((n = std::fread(piece.data(), 1, piece.size(), f.get())) > 0)
        total += static_cast<int64_t>(n);
    if (std::ferror(f.get())) return -1;
    if (length) *length = total;
    return 0;
}

int64_t FileUtil::CompareTextFiles(const std::string& first, const std::string& second)
{
    File a(std::fopen(first.c_str(), "rb"));
    File b(std::fopen(second.c_str(), "rb"));
    if (!a || !b) return -1;
    std::string lineA, lineB;
    bool failed = false;
    for (int64_t number = 1;; ++number)
    {
        const bool hasA = ReadLine(a.get(), lineA, &failed);
        const bool hasB = ReadLine(b.get(), lineB, &failed);
        if (failed) return -1;
        if (!hasA && !hasB) return 0;
        if (hasA != hasB || lineA != lineB) return number;
    }
}

bool FileUtil::IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtil::NonRegularKind(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}
