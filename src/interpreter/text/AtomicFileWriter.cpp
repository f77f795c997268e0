#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/text/WideFile.h"
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

AtomicFileWriter::AtomicFileWriter(const std::string& utf8Path) : target(utf8Path)
{
    Open();
}

AtomicFileWriter::AtomicFileWriter(const wchar_t* widePath)
{
    char utf8[4096];
    if (Interpreter::WidePathToUtf8(widePath, utf8)) target = utf8;
    Open();
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

void AtomicFileWriter::Open()
{
    if (target.empty()) return;
    static std::atomic<unsigned> counter{ 0 };
    temporary = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) { temporary.clear(); return; }
    stream = fdopen(fd, "w");
    if (stream == nullptr) { ::close(fd); ::unlink(temporary.c_str()); temporary.clear(); }
}

void AtomicFileWriter::Discard()
{
    if (stream != nullptr) { std::fclose(stream); stream = nullptr; }
    if (!temporary.empty()) { ::unlink(temporary.c_str()); temporary.clear(); }
}

bool AtomicFileWriter::Commit()
{
    if (stream == nullptr) return false;
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    ok = ok && ::fsync(fileno(stream)) == 0;
    ok = std::fclose(stream) == 0 && ok;
    stream = nullptr;
    if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    if (ok) temporary.clear();
    else Discard();
    return ok;
}
