#pragma once
// Writes a file so that a reader (or a crash) never sees it half written: the
// text goes to a temporary file beside the target, which is flushed to disk
// and renamed over the target only when every write succeeded. Used for the
// tool table, the coordinate systems and the parameter file.

#include <cstdio>
#include <string>

class AtomicFileWriter
{
public:
    /// Opens a temporary file next to `utf8Path`; Stream() is null on failure.
    explicit AtomicFileWriter(const std::string& utf8Path);
    explicit AtomicFileWriter(const wchar_t* widePath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    FILE* Stream() const { return stream; }
    /// Flushes, syncs and renames into place. False (target untouched, temporary
    /// file removed) when anything failed, including earlier writes.
    bool Commit();

private:
    void Open();
    void Discard();

    std::string target;
    std::string temporary;
    FILE* stream = nullptr;
};
