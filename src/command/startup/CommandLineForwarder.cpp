#include "command/startup/CommandLineForwarder.h"
#include "command/pipe/CommandPipe.h"
#include "core/CodePage.h"
#include "core/CommandLine.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
int64_t Now()
{
    return (int64_t) juce::Time::getMillisecondCounterHiRes();
}

// Opens the FIFO for writing once it exists and is read; -1 with `why`
// when it is not there, not this user's FIFO, or the time ran out.
int OpenFifo(const juce::File& fifo, int64_t deadline, juce::String& why)
{
    for (;;)
    {
        const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
        {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid()) return fd;
            ::close(fd);
            why = "its command pipe " + fifo.getFullPathName() + " is not this user's FIFO";
            return -1;
        }
        // Missing (not made yet) or unread (the instance is not reading yet):
        // both may pass while the running instance finishes its start.
        const int error = errno;
        if ((error != ENOENT && error != ENXIO) || Now() >= deadline)
        {
            why = error == ENOENT ? "its command pipe " + fifo.getFullPathName() + " does not exist"
                : error == ENXIO  ? "nobody reads its command pipe " + fifo.getFullPathName()
                                  : "its command pipe cannot be opened: " + juce::String(std::strerror(error));
            return -1;
        }
        juce::Thread::sleep(20);
    }
}
}

bool CommandLineForwarder::PipeLineFor(const juce::String& commandLine, const juce::File& workingFolder,
                                       juce::String& line, juce::String& why)
{
    line.clear();
    const int end = CommandLine::FindSettingsReference(commandLine);
    if (end >= 0)
    {
        // The settings file goes by its absolute path (the running instance
        // has another current folder), the text after it as it is.
        const juce::String path = CommandLine::SettingsFileOf(commandLine, end);
        const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : workingFolder.getChildFile(path);
        const juce::String rest = commandLine.substring(end + 1).trimStart();
        line = file.getFullPathName().quoted('"') + (rest.isEmpty() ? juce::String() : " " + rest);
    }
    else
    {
        const juce::String path = commandLine.unquoted();
        const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : workingFolder.getChildFile(path);
        // The running instance has another current folder: the file goes by
        // its absolute path.
        line = path.isNotEmpty() && file.existsAsFile() ? file.getFullPathName().quoted('"') : commandLine;
    }
    if (line.containsAnyOf("\r\n"))
    {
        why = "the command line holds a line break";
        return false;
    }
    // Room for the "handover " line's keyword and process id.
    const int longest = maxLineBytes - 32;
    std::vector<char> bytes((size_t) maxLineBytes + 2);
    const int length = CodePage::StringToBytesCurrent(line, bytes.data(), (int) bytes.size());
    if (length > longest)
    {
        why = "the command line is longer than " + juce::String(longest) + " bytes";
        return false;
    }
    // The running instance reads the pipe in its code page: a character that
    // does not survive would name another file or another command.
    if (CodePage::BytesToStringCurrent(bytes.data(), length) != line)
    {
        why = "the command line holds characters the command pipe cannot carry";
        return false;
    }
    return true;
}

bool CommandLineForwarder::Send(const juce::File& folder, const juce::String& name, const juce::String& line,
                                int timeoutMs, juce::String& why)
{
    const int64_t deadline = Now() + timeoutMs;
    std::vector<char> bytes((size_t) maxLineBytes + 2);
    const int length = CodePage::StringToBytesCurrent(line, bytes.data(), (int) bytes.size() - 1);
    if (length > maxLineBytes)
    {
        why = "the line is too long for the command pipe";
        return false;
    }
    bytes[(size_t) length] = '\n';
    const int size = length + 1;

    const int fd = OpenFifo(folder.getChildFile(name + "_in"), deadline, why);
    if (fd < 0) return false;
    // An instance that ends between the open and the write must cost the
    // hand-over, not this process: SIGPIPE is held back and dropped.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // One write of at most a FIFO's atomic size goes whole or not at all;
    // a full FIFO is waited for, within the time-out.
    ssize_t written = -1;
    for (;;)
    {
        written = ::write(fd, bytes.data(), (size_t) size);
        if (written >= 0 || (errno != EAGAIN && errno != EINTR)) break;
        const int64_t left = deadline - Now();
        if (left <= 0) break;
        pollfd p { fd, POLLOUT, 0 };
        ::poll(&p, 1, (int) left);
    }
    const int error = errno;
    ::close(fd);
    const timespec none {};
    while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {}
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (written == size) return true;
    why = written < 0 ? "the command pipe did not take the line: " + juce::String(std::strerror(error))
                      : juce::String("the command pipe took only part of the line");
    return false;
}

CommandLineForwarder::Result CommandLineForwarder::HandOver(const juce::File& folder, const juce::String& name,
                                                          const juce::String& text, int timeoutMs, int answerMs,
                                                          StartCommandLine::Outcome& outcome, juce::String& why)
{
    const int id = (int) ::getpid();
    const juce::File reply = StartCommandLine::ReplyFifo(folder, id);
    const std::string replyPath = reply.getFullPathName().toStdString();
    // One left by an earlier process of the same id that did not end cleanly.
    struct stat st {};
    if (::lstat(replyPath.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(replyPath.c_str());
    if (::mkfifo(replyPath.c_str(), 0600) != 0)
    {
        why = "no answer FIFO can be made in " + folder.getFullPathName() + ": " + juce::String(std::strerror(errno));
        return Result::NotSent;
    }
    // Open for reading before the line goes, so the answer always finds a reader.
    const int fd = ::open(replyPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    Result result = Result::NotSent;
    if (fd < 0) why = "the answer FIFO cannot be opened: " + juce::String(std::strerror(errno));
    else if (Send(folder, name, "handover " + juce::String(id) + " " + text, timeoutMs, why))
    {
        result = Result::NoAnswer;
        std::string answer;
        const int64_t deadline = Now() + answerMs;
        while (answer.find('\n') == std::string::npos && answer.size() < 8192)
        {
            const int64_t left = deadline - Now();
            if (left <= 0) break;
            pollfd p { fd, POLLIN, 0 };
            if (::poll(&p, 1, (int) left) <= 0) continue;
            char buffer[1024];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // End of file: no writer yet; wait on.
            if (n > 0) answer.append(buffer, (size_t) n);
            else juce::Thread::sleep(10);
        }
        const size_t end = answer.find('\n');
        if (end != std::string::npos
            && StartCommandLine::Outcome::Decode(juce::String::fromUTF8(answer.data(), (int) end), outcome))
            result = Result::Answered;
        else why = "it did not answer within " + juce::String(answerMs / 1000) + " seconds";
    }
    if (fd >= 0) ::close(fd);
    ::unlink(replyPath.c_str());
    return result;
}

CommandLineForwarder::Result CommandLineForwarder::Forward(const juce::StringArray& arguments,
                                                         StartCommandLine::Outcome& outcome, juce::String& why)
{
    outcome = {};
    juce::String line;
    const juce::String commandLine = CommandLine::Join(CommandLine::WithoutProfileSwitches(arguments));
    if (!PipeLineFor(commandLine, juce::File::getCurrentWorkingDirectory(), line, why)) return Result::NotSent;
    if (line.isEmpty()) return Result::Answered;
    return HandOver(CommandPipe::DefaultFolder(), "Vantrello", line, forwardTimeoutMs, answerTimeoutMs, outcome, why);
}
