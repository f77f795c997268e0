// The one-instance guard: a lock of this user beside the command pipe.
#include "command/startup/InstanceLock.h"
#include "command/pipe/CommandPipe.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Result = InstanceLock::Result;
struct InstanceLockTest : TempFolderTest {};

// What a separate process gets from the lock in `folder` (a lock held in this
// process is a lock held by another instance to it).
Result AcquireInChild(const juce::File& folder)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        InstanceLock lock(folder);
        juce::String why;
        ::_exit((int) lock.Acquire(why));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? (Result) WEXITSTATUS(status) : Result::Unlocked;
}
}

TEST_F(InstanceLockTest, OneHolderPerFolderUntilItLetsGo)
{
    const juce::File a = dir.getChildFile("a"), b = dir.getChildFile("b");
    ASSERT_TRUE(a.createDirectory() && b.createDirectory());
    InstanceLock first(a);
    juce::String why;
    ASSERT_EQ(first.Acquire(why), Result::First) << why;
    EXPECT_EQ(first.GetFile().getFileName(), "Vantrello_" + juce::String((int) ::geteuid()) + ".lock");

    EXPECT_EQ(AcquireInChild(a), Result::AlreadyRunning);
    // An instance with a pipe folder of its own is apart from this one.
    EXPECT_EQ(AcquireInChild(b), Result::First);

    first.Release();
    EXPECT_EQ(AcquireInChild(a), Result::First);
    // A holder that ended without letting go (killed) holds nothing.
    EXPECT_TRUE(first.GetFile().existsAsFile());
    EXPECT_EQ(first.Acquire(why), Result::First);
}

TEST_F(InstanceLockTest, AFileInTheWayFallsBackToTheUsersOwnPipe)
{
    // A link planted where the lock belongs is never followed or written through.
    const juce::File target = dir.getChildFile("target");
    ASSERT_TRUE(target.replaceWithText("keep"));
    InstanceLock lock(dir);
    ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), lock.GetFile().getFullPathName().toRawUTF8()), 0);
    juce::String why;
    EXPECT_EQ(lock.Acquire(why), Result::Unlocked);
    EXPECT_TRUE(why.contains(lock.GetFile().getFullPathName())) << why;
    EXPECT_EQ(target.loadFileAsString(), "keep");

    // With the lock out of reach, a live pipe of this user still tells that
    // an instance runs.
    CommandPipe pipe(dir, "Vantrello");
    bool stale = false;
    ASSERT_TRUE(pipe.Open(why, stale)) << why;
    EXPECT_EQ(lock.Acquire(why), Result::AlreadyRunning);
    pipe.Close();
    EXPECT_EQ(lock.Acquire(why), Result::Unlocked);
}
