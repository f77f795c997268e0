#pragma once
// Small file helpers: the length of a file as read, and a line-by-line
// comparison of two text files. No state; safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace FileUtil
{
    /// Reads the whole file in 64 KB pieces and stores the bytes read in
    /// *length. 0 on success; -1 when the file cannot be opened or read
    /// (*length is then left as it was).
    int MeasureFile(const std::string& path, int64_t* length);
    /// Compares two text files line by line (a line ends at a line feed; a
    /// carriage return before it is part of the line). 0 when they are equal;
    /// the 1-based number of the first line that differs or that only one of
    /// them has; -1 when either file cannot be opened or read.
    int64_t CompareTextFiles(const std::string& first, const std::string& second);
    /// True when `path` names a regular file (through links). A FIFO, a
    /// device or a folder is not one: opening the first two for reading
    /// can wait without end.
    bool IsRegularFile(const std::string& path);
    /// What `path` is when it exists but is no regular file ("a FIFO", "a
    /// device", "a folder", "a socket", "not a regular file"); empty for a
    /// regular file or nothing there.
    std::string NonRegularKind(const std::string& path);
    /// Opens `path` for reading when it is a regular file, without ever
    /// waiting: the file is opened non-blocking and looked at before it is
    /// handed out, so a FIFO or a device put in a file's place (also between
    /// a look and the open) is refused instead of holding the reader. The
    /// descriptor (blocking again, close-on-exec), or -1 with `why`: "a FIFO,
    /// not a regular file", "a folder, not a regular file", or the system's
    /// reason the open failed.
    int OpenRegularForReading(const std::string& path, std::string& why);
    /// Opens `path` for writing (made when missing; emptied, or with
    /// `append` written at its end) when it is or becomes a regular file,
    /// without ever waiting, as OpenRegularForReading does. The descriptor
    /// (blocking again, close-on-exec), or -1 with `why`.
    int OpenRegularForWriting(const std::string& path, bool append, std::string& why);
    /// The whole of the regular file `path` (at most `limit` bytes of its
    /// head) into `bytes`, through OpenRegularForReading. False with `why`
    /// when nothing was read; `bytes` is then empty.
    bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& why,
                         size_t limit = static_cast<size_t>(-1));
    /// The whole of the regular file `path` into `bytes` when it holds at
    /// most `maxSize` bytes. A larger file is refused by its size before a
    /// byte of it is read, and so is one that grows past `maxSize` while it
    /// is read: false, `bytes` empty, `*size` (when given) the size found.
    /// Other failures as ReadRegularFile, with `*size` 0.
    bool ReadWholeRegularFile(const std::string& path, std::string& bytes, std::string& why, size_t maxSize,
                              int64_t* size = nullptr);

    /// The file `path` finally names when it is a symbolic link (also when
    /// that file does not exist yet), else `path`. A save goes through the
    /// link to that file, so the link stays a link.
    std::string FinalLinkTarget(const std::string& path);
    /// Creates a new temporary file beside `target` (which should already be
    /// FinalLinkTarget's answer), named `target` + ".tmp" + process id + "_" +
    /// a counter, with the permissions of the file it is to replace when that
    /// exists. The open descriptor, -1 on failure; its name in `temporary`.
    int CreateTemporaryBeside(const std::string& target, std::string& temporary);
    /// Writes `size` bytes to a new temporary file beside the file `path`
    /// names (through links), flushes it to the disk and renames it over that
    /// file, so a crash or a full disk never leaves a half-written file in
    /// its place; the file keeps its permissions. False when anything failed
    /// (the old file is untouched, the temporary file removed).
    bool ReplaceFileContent(const std::string& path, const void* data, size_t size);
    /// Deletes the temporary files of CreateTemporaryBeside in `folder` (not
    /// below it) whose process no longer runs: what a save killed before its
    /// rename left. The names of the files deleted.
    std::vector<std::string> RemoveStaleTemporaries(const std::string& folder);
}
