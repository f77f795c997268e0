// A second start's command line on its way into the running instance's pipe:
// which line goes, and what the pipe must be before anything is written.
#include "command/startup/CommandLineForwarder.h"
#include "command/pipe/CommandPipe.h"
#include "TempFolderTest.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Checks how a second start turns its command line into one line for the running instance's pipe
// and delivers it, using real FIFOs in a temporary folder. The first tests need no pipe: they
// compare the text built from a command line, or expect a refusal with a reason. The later ones
// put a CommandPipe or some other file at the pipe's place and look at what was received, returned
// or left on disk. For a hand-over a helper thread plays the running instance, reading the request
// from the pipe and answering through a separate FIFO that the request identifies by process ID.
class Forwarder : public TempFolderTest
{
protected:
    // What the running instance's pipe received within `ms`.
    static std::string Received(CommandPipe& pipe, int ms = 1000)
    {
        std::string text;
        char buffer[8192];
        // Each pass counts as 20 ms even if the read returned sooner, so the wait stays bounded.
        // On time-out the result is whatever came, possibly empty or without its line end.
        for (int waited = 0; waited < ms && text.find('\n') == std::string::npos; waited += 20)
        {
            const int n = pipe.Read(buffer, (int) sizeof buffer, 20);
            if (n > 0) text.append(buffer, (size_t) n);
        }
        return text;
    }
};
}

TEST_F(Forwarder, TheLineIsWhatTheRunningInstanceWouldMakeOfTheCommandLine)
{
    ASSERT_TRUE(dir.getChildFile("part.nc").replaceWithText("G0 X1\n"));
    ASSERT_TRUE(dir.getChildFile("my part.nc").replaceWithText("G0 X1\n"));
    // A folder with a program's extension shows that the name alone does not make a word a file to
    // open.
    ASSERT_TRUE(dir.getChildFile("folder.nc").createDirectory());
    const juce::String abs = dir.getFullPathName();
    struct Case { juce::String commandLine, line; };
    const Case cases[] = {
        // The settings file by its absolute path: the running instance loads it.
        { "x.settings gcode G0 X1", "\"" + abs + "/x.settings\" gcode G0 X1" },
        { "/p Other x.SETTINGS", "\"" + abs + "/x.SETTINGS\"" },
        { "\"my shop.settings\" start", "\"" + abs + "/my shop.settings\" start" },
        { "part.nc", "\"" + abs + "/part.nc\"" },  // the second start's folder, not the first's
        { "\"my part.nc\"", "\"" + abs + "/my part.nc\"" },
        { abs + "/part.nc", "\"" + abs + "/part.nc\"" },
        { "folder.nc", "folder.nc" },                   // a folder is no file to open
        { "missing.nc", "missing.nc" },
        { "start", "start" },
        { "", "" },
    };
    for (const Case& c : cases)
    {
        // Starts out filled, so the empty command line passes only if PipeLineFor really clears
        // the line.
        juce::String line = "stale", why;
        EXPECT_TRUE(CommandLineForwarder::PipeLineFor(c.commandLine, dir, line, why)) << c.commandLine << ": " << why;
        EXPECT_EQ(line, c.line) << c.commandLine;
    }
}

TEST_F(Forwarder, ALineThePipeCannotCarryFaithfullyIsRefused)
{
    // The second entry has 6 + 1000 * 6 = 6006 characters, more than the 4096 bytes Linux writes
    // to a pipe in one piece; beyond that, another client's bytes could land inside the line.
    const juce::String refused[] = {
        "x.settings estop\nexit",                                   // would smuggle in a second command
        "gcode " + juce::String::repeatedString("G0 X1|", 1000),   // longer than one whole pipe write
        juce::String::fromUTF8("open /home/\xd0\x96.nc"),          // not in the pipe's code page
    };
    for (const juce::String& commandLine : refused)
    {
        juce::String line, why;
        EXPECT_FALSE(CommandLineForwarder::PipeLineFor(commandLine, dir, line, why)) << commandLine;
        EXPECT_TRUE(why.isNotEmpty());
    }
}

TEST_F(Forwarder, TheLineArrivesWholeAlsoWhenThePipeAppearsLate)
{
    CommandPipe pipe(dir, "Vantrello");
    // The pipe opens some 300 ms after the thread starts, well within the 3000 ms given to Send,
    // which therefore has to keep trying instead of giving up at the first miss.
    std::thread starter([&] {
        juce::Thread::sleep(300);
        juce::String why;
        bool stale = false;
        pipe.Open(why, stale);
    });
    juce::String why;
    const bool sent = CommandLineForwarder::Send(dir, "Vantrello", "open \"/x/p.nc\"", 3000, why);
    // Joined before the ASSERT, which leaves the function on failure: destroying a thread that is
    // still joinable ends the whole test program. It also makes sure Open has finished before the
    // pipe is read here.
    starter.join();
    ASSERT_TRUE(sent) << why;
    EXPECT_EQ(Received(pipe), "open \"/x/p.nc\"\n");
}

TEST_F(Forwarder, NothingIsWrittenWhereNoRunningInstanceOfThisUserReads)
{
    const juce::File in = dir.getChildFile("Vantrello_in");
    struct Case { const char* what; std::function<void()> prepare; };
    // An ASSERT inside one of these lambdas leaves only the lambda, so the loop would still go on
    // to call Send.
    const Case cases[] = {
        { "no FIFO", [] {} },
        { "a FIFO nobody reads", [&] { ASSERT_EQ(::mkfifo(in.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a plain file", [&] { ASSERT_TRUE(in.replaceWithText("keep")); } },
        { "a link to a FIFO",
          [&] {
              const juce::File target = dir.getChildFile("elsewhere");
              ASSERT_EQ(::mkfifo(target.getFullPathName().toRawUTF8(), 0600), 0);
              ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), in.getFullPathName().toRawUTF8()), 0);
          } },
    };
    for (const Case& c : cases)
    {
        // Clears what the case before left, since mkfifo and symlink fail on a name that exists.
        in.deleteFile();
        dir.getChildFile("elsewhere").deleteFile();
        c.prepare();
        juce::String why;
        // The unsigned difference stays right even if the millisecond counter wraps during the
        // wait.
        const uint32_t begin = juce::Time::getMillisecondCounter();
        EXPECT_FALSE(CommandLineForwarder::Send(dir, "Vantrello", "start", 300, why)) << c.what;
        EXPECT_LT(juce::Time::getMillisecondCounter() - begin, 2000u) << c.what << ": the wait is bounded";
        EXPECT_TRUE(why.isNotEmpty()) << c.what;
    }
    // The last case left a link here. Now a plain file takes its place, to check its content and
    // not just the result of Send.
    in.deleteFile();
    ASSERT_TRUE(in.replaceWithText("keep"));
    juce::String why;
    CommandLineForwarder::Send(dir, "Vantrello", "start", 300, why);
    EXPECT_EQ(in.loadFileAsString(), "keep");
}

namespace
{
// The running instance's side of a hand-over: reads one "handover " line
// from its pipe and answers `answer` (nothing when empty) to the FIFO the
// line names.
std::string AnswerHandOver(CommandPipe& pipe, const juce::File& folder, const juce::String& answer)
{
    std::string text;
    char buffer[8192];
    for (int waited = 0; waited < 3000 && text.find('\n') == std::string::npos; waited += 20)
    {
        const int n = pipe.Read(buffer, (int) sizeof buffer, 20);
        if (n > 0) text.append(buffer, (size_t) n);
    }
    const juce::String line(text);
    // With an empty answer the request is still read but not replied to, which is how the caller
    // comes to run into its time-out.
    if (answer.isNotEmpty() && line.startsWith("handover "))
    {
        // "handover " has 9 characters, and getIntValue stops at the first character that is no
        // digit: "handover 4711 \"/x/p.nc\"" gives 4711.
        const int id = line.substring(9).getIntValue();
        const juce::File reply = StartCommandLine::ReplyFifo(folder, id);
        // Without blocking, this open fails at once if nobody has the FIFO open for reading, so
        // the thread cannot hang. An answer thus gets through only if the asker opened its end
        // before sending the request.
        const int fd = ::open(reply.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
        {
            const std::string bytes = answer.toStdString() + "\n";
            [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        }
    }
    return text;
}
}

TEST_F(Forwarder, AHandOverReportsWhatTheRunningInstanceDidOrThatItDidNotAnswer)
{
    CommandPipe pipe(dir, "Vantrello");
    juce::String why;
    bool stale = false;
    ASSERT_TRUE(pipe.Open(why, stale)) << why;
    struct Case
    {
        juce::String answer;
        CommandLineForwarder::Result result;
        StartCommandLine::Outcome::Kind kind;
        juce::String detail;
    };
    using Kind = StartCommandLine::Outcome::Kind;
    // The first word of the answer selects the kind and the rest becomes the detail: "not-opened
    // /x/p.nc: a program is running" keeps its path and reason together.
    const Case cases[] = {
        { "opened /x/p.nc", CommandLineForwarder::Result::Answered, Kind::Opened, "/x/p.nc" },
        { "not-opened /x/p.nc: a program is running", CommandLineForwarder::Result::Answered, Kind::NotOpened,
          "/x/p.nc: a program is running" },
        { "", CommandLineForwarder::Result::NoAnswer, Kind::Nothing, "" },
    };
    for (const Case& c : cases)
    {
        // Written by the thread and read only after the join, so it needs no lock.
        std::string received;
        std::thread instance([&] { received = AnswerHandOver(pipe, dir, c.answer); });
        StartCommandLine::Outcome outcome;
        // Cleared so that a reason from an earlier case cannot satisfy the check for "did not
        // answer".
        why.clear();
        const auto result =
            CommandLineForwarder::HandOver(dir, "Vantrello", "\"/x/p.nc\"", 1000, 1000, outcome, why);
        instance.join();
        // The request carries the process ID of the asker, here the test itself, and ends with the
        // line end the reader waits for.
        EXPECT_EQ(received, "handover " + std::to_string(::getpid()) + " \"/x/p.nc\"\n");
        EXPECT_EQ(result, c.result) << c.answer << ": " << why;
        EXPECT_EQ(outcome.kind, c.kind) << c.answer;
        EXPECT_EQ(outcome.detail, c.detail) << c.answer;
        if (c.result == CommandLineForwarder::Result::NoAnswer)
        {
            EXPECT_TRUE(why.contains("did not answer"));
        }
        // Checked in every case, as the answer FIFO has to go after a time-out too.
        EXPECT_FALSE(StartCommandLine::ReplyFifo(dir, (int) ::getpid()).exists()) << "the answer FIFO is left";
    }
}
