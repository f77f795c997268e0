#include "interpreter/text/WideFile.h"
#include "interpreter/text/InterpText.h"
#include <cwchar>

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
    return std::fopen(utf8, mode);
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
