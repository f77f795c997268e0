#include "command/pipe/CommandPipe.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <ctime>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
enum class Existing { Missing, OursStale, OursLive, Foreign };

// What stands at `path`, never following a link: someone else's FIFO, or a
// link planted in a shared folder, must not become our remote control.
Existing Inspect(const juce::File& file)
{
    struct stat st {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &st) != 0) return Existing::Missing;
    if (!S_ISFIFO(st.st_mode) || st.st_uid != ::geteuid()) return Existing::Foreign;
    return CommandPipe::HasReader(file) ? Existing::OursLive : Existing::OursStale;
}

}

CommandPipe::CommandPipe(const juce::File& folder, const juce::String& name)
    : inFile(folder.getChildFile(name + "_in")), outFile(folder.getChildFile(name + "_out"))
{
}

juce::File CommandPipe::DefaultFolder()
{
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("VANTRELLO_PIPE_FOLDER", {});
    return folder.isNotEmpty() && juce::File::isAbsolutePath(folder) ? juce::File(folder) : juce::File("/tmp");
}

bool CommandPipe::HasReader(const juce::File& fifo)
{
    // Opening a FIFO for writing without blocking fails with ENXIO exactly
    // when nobody has it open for reading.
    const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno != ENXIO;
    ::close(fd);
    return true;
}

bool CommandPipe::Open(juce::String& why, bool& replacedStale)
{
    replacedStale = false;
    if (IsOpen()) return true;
    const Existing in = Inspect(inFile), out = Inspect(outFile);
    if (in == Existing::Foreign || out == Existing::Foreign)
    {
        why = "a file that is not this user's FIFO is in the way";
        return false;
    }
    if (in == Existing::OursLive)
    {
        why = "another running instance reads it";
        return false;
    }
    if (in != Existing::Missing || out != Existing::Missing)
    {
        ::unlink(inFile.getFullPathName().toRawUTF8());
        ::unlink(outFile.getFullPathName().toRawUTF8());
        replacedStale = true;
    }
    if (::mkfifo(inFile.getFullPathName().toRawUTF8(), 0600) != 0
        || ::mkfifo(outFile.getFullPathName().toRawUTF8(), 0600) != 0)
    {
        why = juce::String("the FIFOs cannot be created: ") + juce::String(std::strerror(errno));
        ::unlink(inFile.getFullPathName().toRawUTF8());
        return false;
    }
    created = true;
    // Read and write: the FIFO then never reports end-of-file while no
    // client has it open, so the reader's wait is a real wait.
    inFd = ::open(inFile.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (inFd < 0)
    {
        why = juce::String("the input FIFO cannot be opened: ") + juce::String(std::strerror(errno));
        Close();
        return false;
    }
    return true;
}

void CommandPipe::Close()
{
    ReleaseOutput();
    if (inFd >= 0) ::close(inFd);
    inFd = -1;
    if (!created) return;
    created = false;
    ::unlink(inFile.getFullPathName().toRawUTF8());
    ::unlink(outFile.getFullPathName().toRawUTF8());
}

bool CommandPipe::WaitForInput(int timeoutMs)
{
    if (inFd < 0) return false;
    pollfd p { inFd, POLLIN, 0 };
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
}

int CommandPipe::Unread() const
{
    int n = 0;
    return inFd >= 0 && ::ioctl(inFd, FIONREAD, &n) == 0 ? n : 0;
}

int CommandPipe::Read(char* buffer, int size, int timeoutMs)
{
    if (size <= 0 || !WaitForInput(timeoutMs)) return 0;
    const ssize_t n = ::read(inFd, buffer, (size_t) size);
    return n > 0 ? (int) n : 0;
}

namespace
{
int OpenOutput(const juce::File& file)
{
    return ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
}

// A client that goes away mid-answer must cost the answer, not the process:
// SIGPIPE is held back on this thread while the object lives, and dropped.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    }
    ~PipeSignalHeld()
    {
        const timespec none {};
        while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {}
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

private:
    sigset_t pipeSignal, previous;
};
}

bool CommandPipe::Listened()
{
    const std::lock_guard<std::mutex> lock(outLock);
    if (outFd < 0) outFd = OpenOutput(outFile);
    else DropOutputWithoutReader();
    return outFd >= 0;
}

void CommandPipe::DropOutputWithoutReader()
{
    if (outFd < 0) return;
    // The output reports an error exactly while nobody has the FIFO open for
    // reading. Let go, it takes along what its last readers left unread,
    // which must not reach the next one.
    pollfd p { outFd, POLLOUT, 0 };
    if (::poll(&p, 1, 0) < 0 || (p.revents & POLLERR) == 0) return;
    ::close(outFd);
    outFd = -1;
}

void CommandPipe::ReleaseOutputWithoutReader()
{
    const std::lock_guard<std::mutex> lock(outLock);
    DropOutputWithoutReader();
}

CommandPipe::Sent CommandPipe::Send(const char* data, int size, int timeoutMs)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    int fd = -1;
    {
        const std::lock_guard<std::mutex> lock(outLock);
        if (outFd < 0) outFd = OpenOutput(outFile);
        // A copy of its own: the held output may be let go meanwhile.
        if (outFd >= 0) fd = ::fcntl(outFd, F_DUPFD_CLOEXEC, 0);
    }
    if (fd < 0) return Sent::NoReader;
    const PipeSignalHeld held;
    int done = 0;
    bool gone = false;
    while (done < size)
    {
        const ssize_t n = ::write(fd, data + done, (size_t) (size - done));
        if (n > 0)
        {
            done += (int) n;
            continue;
        }
        if (n < 0 && errno == EPIPE)
        {
            gone = true;
            break;
        }
        const int left = (int) (deadline - juce::Time::getMillisecondCounter());
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || left <= 0) break;
        pollfd p { fd, POLLOUT, 0 };
        ::poll(&p, 1, left);
    }
    ::close(fd);
    if (done == size) return Sent::Whole;
    // Its readers went away: the next answer finds out afresh who reads.
    if (gone && done == 0)
    {
        ReleaseOutputWithoutReader();
        return Sent::NoReader;
    }
    return Sent::Late;
}

void CommandPipe::ReleaseOutput()
{
    const std::lock_guard<std::mutex> lock(outLock);
    if (outFd >= 0) ::close(outFd);
    outFd = -1;
}
