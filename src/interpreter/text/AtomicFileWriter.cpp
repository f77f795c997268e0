#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/text/WideFile.h"
#include "core/FileUtil.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    target = FileUtil::FinalLinkTarget(target);
    const int fd = FileUtil::CreateTemporaryBeside(target, temporary);
    if (fd < 0) { failure = errno; return; }
    stream = fdopen(fd, "w");
    if (stream == nullptr) { failure = errno; ::close(fd); ::unlink(temporary.c_str()); temporary.clear(); }
}

void AtomicFileWriter::Discard()
{
    if (stream != nullptr) { std::fclose(stream); stream = nullptr; }
    if (!temporary.empty()) { ::unlink(temporary.c_str()); temporary.clear(); }
}

bool AtomicFileWriter::Commit()
{
    if (stream == nullptr) return false;
    // A write that failed earlier (a full disk) leaves its bytes in the
    // stream's buffer: the flush tries them again and gets the same reason.
    const auto step = [this](bool done) {
        if (!done && failure == 0) failure = errno;
        return done;
    };
    errno = 0;
    bool ok = step(std::fflush(stream) == 0) && step(!std::ferror(stream));
    ok = ok && step(::fsync(fileno(stream)) == 0);
    ok = step(std::fclose(stream) == 0) && ok;
    stream = nullptr;
    if (ok) ok = step(std::rename(temporary.c_str(), target.c_str()) == 0);
    if (ok) temporary.clear();
    else Discard();
    return ok;
}

std::string AtomicFileWriter::FailureText() const
{
    return failure != 0 ? std::strerror(failure) : std::string();
}

std::string AtomicFileWriter::CannotWriteText(const std::string& shownPath) const
{
    const std::string why = FailureText();
    return "cannot write " + shownPath + (why.empty() ? "" : ": " + why);
}
