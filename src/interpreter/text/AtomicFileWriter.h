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
    /// Why the open or the commit failed, in the system's words ("No space
    /// left on device"); empty while nothing failed, or when the system gave
    /// no reason.
    std::string FailureText() const;
    /// "cannot write <shownPath>: <FailureText>" (without the reason when
    /// there is none).
    std::string CannotWriteText(const std::string& shownPath) const;

private:
    void Open();
    void Discard();

    std::string target;
    std::string temporary;
    FILE* stream = nullptr;
    int failure = 0;   // the errno of the first step that failed
};
