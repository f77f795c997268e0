/*
 * Loads a whole script file into a heap block sized by fstat. The bytes are handed over as they
 * are when they are valid UTF-8, else converted into a second block and the first is released. On
 * Ok exactly one block is left for the caller to release; on failure none is.
 */
#include "interpreter/script/ScriptFile.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/script/ScriptHeap.h"
#include "interpreter/script/ScriptText.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Stops at `size` even if the file has grown since it was measured, so the buffer is not overrun;
// `got` counts the bytes stored.
ScriptFile::Result ReadAll(int fd, char* buffer, size_t size, size_t& got)
{
    got = 0;
    while (got < size)
    {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n == 0) break;                  // the file shrank: take what is there
        if (n < 0)
        {
            if (errno == EINTR) continue;
            return ScriptFile::ReadFailed;
        }
        got += static_cast<size_t>(n);
    }
    return ScriptFile::Ok;
}
}

ScriptFile::Result ScriptFile::Read(ScriptHeap& heap, const char* path, char*& text, size_t& length)
{
    text = nullptr;
    length = 0;
    if (path == nullptr || path[0] == 0) return CannotOpen;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return CannotOpen;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // Allocate does not look at stop requests, unlike EngineAlloc, so control does not jump away
    // here with the descriptor still open.
    char* raw = static_cast<char*>(heap.Allocate(size + 1));
    if (raw == nullptr)
    {
        ::close(fd);
        return TooLarge;
    }
    size_t got = 0;
    const Result read = ReadAll(fd, raw, size, got);
    ::close(fd);
    if (read != Ok)
    {
        heap.Release(raw);
        return read;
    }
    if (ScriptText::IsUtf8(raw, got))
    {
        text = raw;
        length = got;
        return Ok;
    }
    // The raw block is still held here, so both must fit under the cap at once.
    char* converted = static_cast<char*>(heap.Allocate(ScriptText::MaxUtf8Size(got) + 1));
    if (converted == nullptr)
    {
        heap.Release(raw);
        return TooLarge;
    }
    length = ScriptText::FromCodePage(raw, got, converted, InterpText::programCodePage);
    heap.Release(raw);
    text = converted;
    return Ok;
}

const char* ScriptFile::Message(Result result)
{
    switch (result)
    {
        case Ok: return "";
        case CannotOpen: return "Unable to open file '%s'";
        case TooLarge: return "File is too large '%s'";
        case ReadFailed: return "Unable to read file '%s'";
    }
    return "";
}
