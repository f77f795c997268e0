#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/text/WideFile.h"
#include "core/FileUtil.h"
#include <cstdio>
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
    if (fd < 0) return;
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
