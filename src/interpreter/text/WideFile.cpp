#include "interpreter/text/WideFile.h"
#include "interpreter/text/InterpText.h"
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Interpreter
{
bool WidePathToUtf8(const wchar_t* path, char (&buffer)[4096])
{
    buffer[0] = 0;
    if (path == nullptr || path[0] == 0) return false;
    const int written = InterpText::WideToBytes(path, buffer, static_cast<int>(sizeof(buffer)), 65001);
    // A path cut at the buffer's end would open some other file.
    if (written >= static_cast<int>(sizeof(buffer)) - 1) { buffer[0] = 0; return false; }
    return written > 0;
}

FILE* OpenWideFile(const wchar_t* path, const char* mode)
{
    char utf8[4096];
    if (!WidePathToUtf8(path, utf8)) return nullptr;
    return OpenFileForMode(utf8, mode);
}

FILE* OpenFileForMode(const char* utf8Path, const char* mode)
{
    if (utf8Path == nullptr || mode == nullptr) return nullptr;
    if (mode[0] != 'r' || std::strchr(mode, '+') != nullptr) return std::fopen(utf8Path, mode);
    // Reading takes regular files only: opening a FIFO waits for a writer
    // without end, and a device may never end its data. Opened without
    // waiting, looked at, then read as usual.
    const int fd = ::open(utf8Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        errno = folder ? EISDIR : EINVAL;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) ::close(fd);
    return f;
}

bool WideFileExists(const wchar_t* path)
{
    FILE* f = OpenWideFile(path, "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

bool FileExists(const char* utf8Path)
{
    if (utf8Path == nullptr) return false;
    FILE* f = std::fopen(utf8Path, "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

FILE* OpenCFile(const juce::String& path, const juce::String& mode)
{
    return std::fopen(path.toRawUTF8(), mode.toRawUTF8());
}
}
