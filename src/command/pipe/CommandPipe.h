#pragma once
// The external command pipe: two FIFOs in one folder, <name>_in (read by this
// program) and <name>_out (written by it). Only the user that runs the
// program may use them (mode 0600): whoever can write the input FIFO can
// start programs and move the machine.
//
// Opening never takes over another running instance's pipe: FIFOs that exist
// are only replaced when they belong to this user and nobody reads the input
// FIFO (left over by a run that did not end cleanly). FIFOs of another user,
// other kinds of files and a live reader leave the pipe off.
//
// Threads: Open and Close on one thread; Read from the command thread; the
// output's calls from any thread, while it is open. Every wait is bounded by the
// caller's time-out.
#include <juce_core/juce_core.h>
#include <mutex>

class CommandPipe
{
public:
    CommandPipe(const juce::File& folder, const juce::String& name);
    ~CommandPipe() { Close(); }
    CommandPipe(const CommandPipe&) = delete;
    CommandPipe& operator=(const CommandPipe&) = delete;

    /// The folder of the FIFOs: $VANTRELLO_PIPE_FOLDER when set, else "/tmp".
    static juce::File DefaultFolder();

    /// Creates both FIFOs and opens the input. False with `why` set when the
    /// pipe stays off; `replacedStale` tells that leftovers were removed.
    bool Open(juce::String& why, bool& replacedStale);
    bool IsOpen() const { return inFd >= 0; }
    /// Closes the input and removes both FIFOs (only when this object made them).
    void Close();

    /// Reads what has arrived, waiting at most `timeoutMs` for it: the byte
    /// count, 0 when nothing came.
    int Read(char* buffer, int size, int timeoutMs);
    /// Waits at most `timeoutMs` for input; true when some is there.
    bool WaitForInput(int timeoutMs);
    /// The bytes written to the input and not read yet.
    int Unread() const;
    /// Whether some process has the output FIFO open for reading now. The
    /// output is then held open for the answers (ReleaseOutput ends that), so
    /// a reader that waits for a writer is not handed an end of file first.
    bool Listened();
    enum class Sent { Whole, NoReader, Late };
    /// Writes all of `size` bytes to the output while a reader has it open,
    /// waiting for room in it `timeoutMs` at most: NoReader at once when
    /// nobody reads it (the output is then let go), Late when the time ran
    /// out. An answer of at most PIPE_BUF bytes is written whole or not at all.
    Sent Send(const char* data, int size, int timeoutMs);
    /// Closes the output held for the answers: its readers see their end.
    void ReleaseOutput();
    /// Closes it when nobody reads it any longer, with what they left unread.
    void ReleaseOutputWithoutReader();

    juce::File GetInputFile() const { return inFile; }
    juce::File GetOutputFile() const { return outFile; }

    /// True when some process has `fifo` open for reading (probes without
    /// blocking).
    static bool HasReader(const juce::File& fifo);

private:
    juce::File inFile, outFile;
    int inFd = -1;
    bool created = false;
    void DropOutputWithoutReader();   // under outLock

    // The output held for the answers; Send writes through a copy of it.
    std::mutex outLock;
    int outFd = -1;
};
