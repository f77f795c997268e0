/*
 * Reads, compares and replaces files, with the checks that keep a caller from hanging on a FIFO or
 * leaving half a file behind. The guarded reads and opens go through OpenRegular, which hands out
 * a descriptor only after looking at what was really opened; ReadInto then drains and closes it. A
 * save resolves links first, writes a temporary file in the target's folder and renames it into
 * place. The temporary's name carries the process id, which RemoveStaleTemporaries later reads
 * back to find leftovers of dead processes.
 */
#include "core/FileUtil.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace
{
    struct FileCloser
    {
        // unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches
        // fclose.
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
        // A last line without a line feed still counts as a line, while a line feed at the very
        // end starts no further one.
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
    // fread gives 0 both at the end and on an error; only ferror tells them apart.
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
        // Checked before the lines are compared, since a read error can leave a partial line that
        // would pass for a difference.
        if (failed) return -1;
        if (!hasA && !hasB) return 0;
        // A file with an extra line differs there: "a" against "a" and "b" gives 2. A line feed
        // missing only after the last text makes no difference.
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
    // stat follows links, so a link to nothing gives the empty answer, like a missing path.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

namespace
{
int OpenRegular(const std::string& path, int flags, std::string& why)
{
    why.clear();
    // Looked at first, so not even a device's open is made; the look after
    // the open is the one that counts.
    const std::string before = FileUtil::NonRegularKind(path);
    if (!before.empty())
    {
        why = before + ", not a regular file";
        return -1;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The mode matters only when O_CREAT makes the
    // file, and the umask still narrows it.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Asks the descriptor, not the path, so a file swapped in after the first look is judged too.
    // When fstat fails, the zeroed record matches no kind and the general text is given.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        why = S_ISFIFO(st.st_mode) ? "a FIFO, not a regular file"
            : S_ISDIR(st.st_mode)  ? "a folder, not a regular file"
                                   : "not a regular file";
        ::close(fd);
        return -1;
    }
    // F_SETFL replaces the whole set of status flags, so the current ones are read first;
    // otherwise O_APPEND would be lost.
    const int now = ::fcntl(fd, F_GETFL);
    if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}
}

int FileUtil::OpenRegularForReading(const std::string& path, std::string& why)
{
    return OpenRegular(path, O_RDONLY, why);
}

int FileUtil::OpenRegularForWriting(const std::string& path, bool append, std::string& why)
{
    // A FIFO with a reader opens even non-blocking: emptying it is harmless
    // and the look after the open refuses it.
    return OpenRegular(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), why);
}

namespace
{
// Appends what `fd` holds, up to `limit` bytes in all; false with `why` (and
// `bytes` emptied) on a read error. `fd` is closed.
bool ReadInto(int fd, std::string& bytes, std::string& why, size_t limit)
{
    char piece[64 * 1024];
    while (bytes.size() < limit)
    {
        // The last piece shrinks to what the limit leaves: with a limit of 100000 the requests are
        // at most 65536 and then, after a full piece, 34464 bytes.
        const size_t want = std::min(sizeof piece, limit - bytes.size());
        const ssize_t n = ::read(fd, piece, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
        {
            // Taken before the close, which may change errno.
            why = std::strerror(errno);
            bytes.clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(piece, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}
}

bool FileUtil::ReadRegularFile(const std::string& path, std::string& bytes, std::string& why, size_t limit)
{
    bytes.clear();
    const int fd = OpenRegularForReading(path, why);
    if (fd < 0) return false;
    return ReadInto(fd, bytes, why, limit);
}

bool FileUtil::ReadWholeRegularFile(const std::string& path, std::string& bytes, std::string& why, size_t maxSize,
                                    int64_t* size)
{
    bytes.clear();
    if (size != nullptr) *size = 0;
    const int fd = OpenRegularForReading(path, why);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
    {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Shared by both refusals, by the reported size and by the bytes read; it also gives back the
    // memory already reserved.
    const auto tooLarge = [&](int64_t found) {
        bytes.clear();
        bytes.shrink_to_fit();
        if (size != nullptr) *size = found;
        why = "larger than " + std::to_string(maxSize) + " bytes";
        return false;
    };
    // The sign is tested first because a negative size would turn huge in the unsigned comparison.
    // A file that reports 0 passes and is bounded by the read below.
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > maxSize)
    {
        ::close(fd);
        return tooLarge(st.st_size);
    }
    bytes.reserve(static_cast<size_t>(st.st_size));
    // One byte past the bound tells a file that grew while it was read.
    const size_t limit = maxSize == static_cast<size_t>(-1) ? maxSize : maxSize + 1;
    if (!ReadInto(fd, bytes, why, limit)) return false;
    // With maxSize 10 up to 11 bytes are read: 10 are accepted, 11 mean the file is too large. The
    // size reported is then the bytes read, not the file's full length.
    if (bytes.size() > maxSize) return tooLarge(static_cast<int64_t>(bytes.size()));
    return true;
}

namespace FileUtil
{
std::string FinalLinkTarget(const std::string& path)
{
    // As many steps as the system itself follows: a loop of links ends.
    std::string p = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string link(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(p.c_str(), &link[0], link.size());
        // A result that fills the buffer may be cut short, so the link itself is answered instead
        // of a wrong path.
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return p;
        link.resize(static_cast<size_t>(n));
        const size_t slash = p.rfind('/');
        // A relative link counts from the folder that holds it: /a/b pointing to c gives /a/c. An
        // absolute link, or one found under a bare name, is taken as it stands.
        p = link[0] == '/' || slash == std::string::npos ? link : p.substr(0, slash + 1) + link;
    }
    return p;
}

int CreateTemporaryBeside(const std::string& target, std::string& temporary)
{
    // Shared by all threads of the process; the atomic step gives each call its own number, and
    // O_EXCL below refuses a name already there.
    static std::atomic<unsigned> counter{ 0 };
    temporary = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) { temporary.clear(); return -1; }
    // The file replaced keeps its permissions (a table made private stays so).
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    return fd;
}

namespace
{
bool WriteAll(int fd, const char* data, size_t size)
{
    // write may take only part: if 60 of 100 bytes go out, the next round sends the remaining 40.
    // A result of 0 counts as failure, so the loop cannot spin.
    while (size > 0)
    {
        auto n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= (size_t) n;
    }
    return true;
}
}

bool ReplaceFileContent(const std::string& path, const void* data, size_t size)
{
    const std::string target = FinalLinkTarget(path);
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const char*>(data), size);
    // The call stands before ok in this line and the next, so the descriptor is closed even after
    // a failed write, while an earlier failure is kept.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // The rename comes only after the data is on the disk and the close succeeded. Both names lie
    // in one folder, so it swaps the file in one step.
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

namespace
{
// The process id of a name ending in ".tmp" + digits + "_" + digits, else 0.
long TemporaryOwner(const char* name)
{
    const char* tmp = std::strstr(name, ".tmp");
    if (tmp == nullptr) return 0;
    // Moves on to the last ".tmp", since the target's own name may hold one: a.tmp5.tmp123_4
    // belongs to process 123.
    for (const char* later; (later = std::strstr(tmp + 1, ".tmp")) != nullptr;) tmp = later;
    const char* p = tmp + 4;
    long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && p - digits < 10) pid = pid * 10 + (*p++ - '0');
    // At most ten digits are taken, so a longer number meets a digit here instead of the
    // underscore and is turned down.
    if (p == digits || *p++ != '_' || *p < '0' || *p > '9') return 0;
    while (*p >= '0' && *p <= '9') ++p;
    return *p == 0 && tmp != name ? pid : 0;
}
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder)
{
    std::vector<std::string> removed;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return removed;
    while (const dirent* entry = ::readdir(dir))
    {
        const long pid = TemporaryOwner(entry->d_name);
        // Keeps 0 and below from kill, where they mean process groups, and larger numbers from
        // being cut by the cast. This process's own files may belong to a save in progress.
        if (pid <= 0 || pid > INT_MAX || pid == ::getpid()) continue;
        // Signal 0 only tests for the process. A refusal for lack of rights still means it exists,
        // so ESRCH alone lets the file go.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;   // its writer may still run
        const std::string path = folder + "/" + entry->d_name;
        struct stat st;
        // lstat does not follow links, so a link or folder with a matching name stays. A name is
        // listed only once its file is deleted.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            removed.push_back(entry->d_name);
    }
    ::closedir(dir);
    return removed;
}
}
