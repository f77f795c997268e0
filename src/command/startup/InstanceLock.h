#pragma once
// One running instance per user and pipe folder. The lock is a file beside
// the command pipe, named after the user ("Vantrello_<uid>.lock"), held with
// flock for the life of the instance: another user's instance never counts,
// and a test that gives its instance a pipe folder of its own is apart from
// every other instance on the machine. The kernel drops the lock when the
// process ends however it ends, so nothing is ever left held.
//
// A lock file that is not this user's own (another user planted it in a
// shared folder) or a folder that cannot hold one leaves the question to the
// user's own command pipe: a live reader of it is a running instance.
//
// Threads: one thread at a time (the message thread at start-up and shut-down).
#include <juce_core/juce_core.h>

class InstanceLock
{
public:
    enum class Result
    {
        First,          ///< this process is the user's instance (lock held)
        AlreadyRunning, ///< another process of this user is the instance
        Unlocked        ///< no lock could be taken and no instance answers: runs unguarded
    };

    /// The lock for the application's pipe "Vantrello" in `folder`.
    explicit InstanceLock(const juce::File& folder);
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock without waiting. With Unlocked, `why` says what was in the way.
    Result Acquire(juce::String& why);
    /// Lets the lock go; the file stays (removing it would race a start that
    /// has just opened it).
    void Release();
    bool IsHeld() const { return fd >= 0; }

    juce::File GetFile() const { return file; }

private:
    juce::File folder, file;
    int fd = -1;
};
