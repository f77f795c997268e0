/*
 * Decides whether this start is the user's first instance by taking an exclusive flock on a
 * per-user file, held through `fd` until Release. If another process holds the lock, an instance
 * is already running. If the lock cannot be used at all, a reader on the user's command FIFO is
 * taken as the sign of one.
 */
#include "command/startup/InstanceLock.h"
#include "command/pipe/CommandPipe.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// This user's own input FIFO in `folder` has a reader.
bool OwnPipeAnswers(const juce::File& folder)
{
    const juce::File in = folder.getChildFile("Vantrello_in");
    struct stat st {};
    // lstat does not follow a symbolic link, so a link under this name fails the FIFO test below.
    if (::lstat(in.getFullPathName().toRawUTF8(), &st) != 0) return false;
    return S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid() && CommandPipe::HasReader(in);
}
}

InstanceLock::InstanceLock(const juce::File& lockFolder)
    : folder(lockFolder), file(lockFolder.getChildFile("Vantrello_" + juce::String((int) ::geteuid()) + ".lock"))
{
}

InstanceLock::Result InstanceLock::Acquire(juce::String& why)
{
    // A second open would conflict with the flock this object already holds and wrongly report
    // another instance.
    if (fd >= 0) return Result::First;
    const int made = ::open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0)
        why = "the lock file " + file.getFullPathName() + " cannot be opened: " + juce::String(std::strerror(errno));
    else
    {
        struct stat st {};
        if (::fstat(made, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            why = "the lock file " + file.getFullPathName() + " is not this user's own file";
        else
        {
            int result;
            do result = ::flock(made, LOCK_EX | LOCK_NB);
            while (result != 0 && errno == EINTR);
            if (result == 0)
            {
                fd = made;
                return Result::First;
            }
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(made);
            if (error == EWOULDBLOCK) return Result::AlreadyRunning;
            why = "the lock file " + file.getFullPathName() + " cannot be locked: " + juce::String(std::strerror(error));
            return OwnPipeAnswers(folder) ? Result::AlreadyRunning : Result::Unlocked;
        }
        ::close(made);
    }
    return OwnPipeAnswers(folder) ? Result::AlreadyRunning : Result::Unlocked;
}

void InstanceLock::Release()
{
    if (fd < 0) return;
    ::close(fd);   // closing the only descriptor drops the flock
    fd = -1;
}
