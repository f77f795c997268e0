// The named pipe through its real FIFOs, in a folder of the test's own.
#include "command/dispatch/Command.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/PipeLineBuffer.h"
#include "command/pipe/PipeLineQueue.h"
#include "command/pipe/PipeSink.h"
#include "LogCapture.h"
#include "PipeClient.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace
{
// Actions and answers as the pipe delivered them, from the command thread.
struct ThreadSink final : PipeSink
{
    std::mutex lock;
    std::vector<std::string> actions;
    std::atomic<int> answers { 0 };
    int answerMs = 0;   // how long each answer takes to go out
    void PostAction(const PipeLine::Match& action) override
    {
        std::lock_guard<std::mutex> g(lock);
        actions.push_back(action.keyword == PipeLine::Keyword::EStop ? "estop" : "other");
    }
    void Answer(const std::string&, bool) override
    {
        if (answerMs > 0) juce::Thread::sleep(answerMs);
        ++answers;
    }
    std::vector<std::string> Actions()
    {
        std::lock_guard<std::mutex> g(lock);
        return actions;
    }
};

bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    for (int waited = 0; waited < ms; waited += 5)
    {
        if (done()) return true;
        juce::Thread::sleep(5);
    }
    return done();
}

int ModeOf(const juce::File& file)
{
    struct stat st {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &st) != 0) return -1;
    return S_ISFIFO(st.st_mode) ? (int) (st.st_mode & 07777) : -2;
}
}

TEST(PipeLineBuffer, ReassemblesSplitLinesAndSeparatesJoinedOnes)
{
    PipeLineBuffer buffer;
    EXPECT_TRUE(buffer.Feed("est", 3).empty());
    EXPECT_EQ(buffer.Feed("op\nstart\npar", 12), (std::vector<std::string> { "estop", "start" }));
    EXPECT_EQ(buffer.Feed("am _x\n\n", 7), (std::vector<std::string> { "param _x", "" }));
    EXPECT_EQ(buffer.Pending(), 0u);

    // An endless line is dropped whole; the next line is whole again.
    const std::string endless(PipeLineBuffer::maxLine + 10, 'a');
    EXPECT_TRUE(buffer.Feed(endless.data(), endless.size()).empty());
    EXPECT_LE(buffer.Pending(), PipeLineBuffer::maxLine);
    EXPECT_EQ(buffer.Feed("tail\nestop\n", 11), (std::vector<std::string> { "estop" }));
}

// However the reads cut the lines, a line is whole when it is handed on: a
// read that ends inside "isestop" leaves "is" waiting for the rest.
TEST(PipeLineBuffer, ALineIsNeverCutAtAReadBoundary)
{
    const std::string text = "speed\nisestop\r\nparam _x=1\n";
    for (size_t cut = 0; cut <= text.size(); ++cut)
    {
        PipeLineBuffer buffer;
        std::vector<std::string> lines = buffer.Feed(text.data(), cut);
        for (std::string& line : buffer.Feed(text.data() + cut, text.size() - cut)) lines.push_back(std::move(line));
        EXPECT_EQ(lines, (std::vector<std::string> { "speed", "isestop\r", "param _x=1" })) << cut;
    }
    // Of a line beyond the limit only its end is kept, so that another
    // client's "estop" behind it still ends it.
    PipeLineBuffer buffer;
    const std::string endless(PipeLineBuffer::maxLine * 3, 'a');
    for (size_t at = 0; at < endless.size(); at += 4096) buffer.FeedLines(endless.data() + at, 4096);
    EXPECT_LE(buffer.Pending(), PipeLineBuffer::maxLine);
    const auto lines = buffer.FeedLines("estop\nstart\n", 12);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].overlong);
    EXPECT_EQ(lines[0].text, std::string(PipeLineBuffer::overlongTail - 5, 'a') + "estop");
    EXPECT_FALSE(lines[1].overlong);
    EXPECT_EQ(lines[1].text, "start");
}

TEST(PipeLineQueue, LinesAreOfTheKindTheirCostAndTheLogGoBy)
{
    using K = PipeLineQueue::Kind;
    const std::pair<const char*, K> cases[] = {
        { "start", K::Action },           { "mdi G0 X1", K::Action },     { "param 12=3", K::ParamWrite },
        { "param \"_a = 1\"", K::ParamWrite }, { "param 12", K::EngineQuery }, { "posx", K::EngineQuery },
        { "pos", K::EngineQuery },        { "posmachinex", K::Query },   { "isestop", K::Query },
        { "nonsense", K::Query },
    };
    for (const auto& c : cases) EXPECT_EQ(PipeLineQueue::KindOf(c.first), c.second) << c.first;
}

// What waits is bounded by the time its handling takes, not by its count:
// with a parameter read known to take 10 ms, the half second holds about
// fifty. A flood of them keeps the newest; the oldest give way, counted by
// their kind, so a line that comes last is always taken. An action never
// gives way: a line that finds only actions in its way is dropped itself.
// An empty queue takes even a line estimated beyond the bound.
TEST(PipeLineQueue, HoldsNoMoreWorkThanItsTimeBoundAndTheOldestLinesGiveWay)
{
    using K = PipeLineQueue::Kind;
    PipeLineQueue queue;
    for (int i = 0; i < 100; ++i) queue.Handled(K::EngineQuery, 10000);
    const int64_t each = queue.EstimateUs(K::EngineQuery);
    ASSERT_NEAR((double) each, 10000.0, 100.0);
    const int room = (int) (PipeLineQueue::workLimitMs * 1000 / each);
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(queue.Push("param " + juce::String(i), K::EngineQuery));
    EXPECT_TRUE(queue.Push("posx", K::EngineQuery)) << "the line that comes last is taken";
    const PipeLineQueue::Counts dropped = queue.TakeDropped();
    EXPECT_EQ(dropped[(size_t) K::EngineQuery], (size_t) (200 - room + 1));
    EXPECT_EQ(dropped[(size_t) K::Query] + dropped[(size_t) K::ParamWrite] + dropped[(size_t) K::Action], 0u);
    EXPECT_EQ(queue.TakeDropped()[(size_t) K::EngineQuery], 0u) << "taken once";
    std::vector<juce::String> left;
    juce::String line;
    K kind = K::Query;
    while (queue.Pop(line, kind, 0)) left.push_back(line);
    ASSERT_EQ((int) left.size(), room);
    EXPECT_EQ(left.front(), "param " + juce::String(200 - room + 1)) << "the newest stayed";
    EXPECT_EQ(left.back(), "posx");

    PipeLineQueue slow;
    for (int i = 0; i < 100; ++i) slow.Handled(K::Action, 600000);
    EXPECT_TRUE(slow.Push("start", K::Action)) << "an empty queue takes any line";
    EXPECT_FALSE(slow.Push("posx", K::EngineQuery));
    EXPECT_FALSE(slow.Push("stop", K::Action));
    const PipeLineQueue::Counts slowDropped = slow.TakeDropped();
    EXPECT_EQ(slowDropped[(size_t) K::Action], 1u);
    EXPECT_EQ(slowDropped[(size_t) K::EngineQuery], 1u);
    ASSERT_TRUE(slow.Pop(line, kind, 0));
    EXPECT_EQ(line, "start") << "an action never gives way";
}

class CommandPipeTest : public TempFolderTest
{
protected:
    Command::Setup Setup() const { return { {}, dir }; }
};

TEST_F(CommandPipeTest, OnlyTheOwnerMayUseTheFifosAndClosingRemovesThem)
{
    {
        const Command command(Setup());
        ASSERT_NE(command.Pipe().GetPipe(), nullptr);
        EXPECT_EQ(ModeOf(dir.getChildFile("Vantrello_in")), 0600);
        EXPECT_EQ(ModeOf(dir.getChildFile("Vantrello_out")), 0600);
    }
    EXPECT_FALSE(dir.getChildFile("Vantrello_in").exists());
    EXPECT_FALSE(dir.getChildFile("Vantrello_out").exists());
}

TEST_F(CommandPipeTest, LinesAreActedOnOnlyWithTheirLineEndAndEachLineByItself)
{
    // The sink outlives the command, whose thread may still be answering.
    ThreadSink sink;
    Command command(Setup());
    command.Pipe().SetPipeSink(&sink);
    PipeClient client(dir);
    ASSERT_TRUE(client.Send("estop"));
    juce::Thread::sleep(300);
    EXPECT_TRUE(sink.Actions().empty()) << "no line end yet";
    ASSERT_TRUE(client.Send("\n"));
    ASSERT_TRUE(WaitFor([&] { return sink.Actions().size() == 1; }));
    // Two lines in one write are two commands, not one text with a line end.
    ASSERT_TRUE(client.Send("estop\nestop\n"));
    EXPECT_TRUE(WaitFor([&] { return sink.Actions().size() == 3; })) << sink.Actions().size();
}

TEST_F(CommandPipeTest, FifosLeftByAnUncleanEndAreReplacedAndTheProtocolWorks)
{
    ASSERT_EQ(::mkfifo(dir.getChildFile("Vantrello_in").getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ(::mkfifo(dir.getChildFile("Vantrello_out").getFullPathName().toRawUTF8(), 0666), 0);
    LogCapture log;
    Command command(Setup());
    ASSERT_NE(command.Pipe().GetPipe(), nullptr);
    EXPECT_EQ(ModeOf(dir.getChildFile("Vantrello_in")), 0600);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("left over"), std::string::npos);
    PipeClient client(dir);
    EXPECT_EQ(client.Ask("isestop"), "0\n");
}

TEST_F(CommandPipeTest, ASecondInstanceNeverTakesOverALivePipe)
{
    Command first(Setup());
    ASSERT_NE(first.Pipe().GetPipe(), nullptr);
    LogCapture log;
    {
        Command second(Setup());
        EXPECT_EQ(second.Pipe().GetPipe(), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("another running instance"), std::string::npos);
    }
    PipeClient client(dir);
    EXPECT_EQ(client.Ask("ispause"), "0\n") << "the first instance still owns its pipe";
}

TEST_F(CommandPipeTest, AnotherUsersFileOrAnyOtherFileInTheWayLeavesThePipeOff)
{
    const juce::File in = dir.getChildFile("Vantrello_in");
    ASSERT_TRUE(in.replaceWithText("not a FIFO"));
    LogCapture log;
    const Command command(Setup());
    EXPECT_EQ(command.Pipe().GetPipe(), nullptr);
    EXPECT_EQ(in.loadFileAsString(), "not a FIFO");

    // A link in a shared folder is not followed to whatever it names.
    ASSERT_TRUE(in.deleteFile());
    ASSERT_TRUE(dir.getChildFile("elsewhere").createSymbolicLink(in, true));
    const Command linked(Setup());
    EXPECT_EQ(linked.Pipe().GetPipe(), nullptr);
    EXPECT_TRUE(in.isSymbolicLink());
}

TEST_F(CommandPipeTest, AnAnswerNobodyReadsCostsAtMostItsTimeOut)
{
    Command command(Setup());
    // Nobody opened the output FIFO.
    auto start = juce::Time::getMillisecondCounterHiRes();
    command.Pipe().ProcessCommandLine("isestop", true);
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 400.0);

    // A reader that never reads: the FIFO fills, and the write gives up.
    PipeClient client(dir);
    ASSERT_TRUE(client.Listen());
    const std::string big(1 << 20, 'x');
    start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ(command.Pipe().GetPipe()->Send(big.data(), (int) big.size(), 250), CommandPipe::Sent::Late);
    const double took = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE(took, 200.0);
    EXPECT_LT(took, 400.0);
}

// A client whose line another client completed: "pos" left without its line
// end, then "estop" from someone else. The stop must not be lost in "posestop".
TEST_F(CommandPipeTest, AnotherClientsHalfLineDoesNotSwallowAnEStop)
{
    // The sink outlives the command, whose thread may still be answering.
    ThreadSink sink;
    Command command(Setup());
    command.Pipe().SetPipeSink(&sink);
    PipeClient client(dir);
    for (const char* half : { "pos", "mdi G0 X1" })
    {
        const size_t before = sink.Actions().size();
        ASSERT_TRUE(client.Send(half));
        juce::Thread::sleep(150);
        ASSERT_TRUE(client.Send("estop\n"));
        ASSERT_TRUE(WaitFor([&] { return sink.Actions().size() == before + 1; })) << half;
        EXPECT_EQ(sink.Actions().back(), "estop") << half;
    }
    // Both in one read: recognised at the end of the line.
    ASSERT_TRUE(client.Send("posestop\n"));
    EXPECT_TRUE(WaitFor([&] { return sink.Actions().size() == 3; }));
    // "is" waits for the rest of its line, which makes it the query.
    ASSERT_TRUE(client.Send("is"));
    juce::Thread::sleep(150);
    ASSERT_TRUE(client.Send("estop\n"));
    EXPECT_TRUE(WaitFor([&] { return sink.answers == 1; }));
    EXPECT_EQ(sink.Actions().size(), 3u) << "the query was taken as a stop";
}

// Lines that take long to handle (here: each answer takes 20 ms, as a
// "param " line waits for a busy engine) pile up; an "estop" written behind
// hundreds of them acts at once, not after them.
TEST_F(CommandPipeTest, AnEStopActsAheadOfEveryLineThatWaitsToBeHandled)
{
    // The sink outlives the command, whose thread may still be answering.
    ThreadSink sink;
    Command command(Setup());
    sink.answerMs = 20;
    command.Pipe().SetPipeSink(&sink);
    PipeClient client(dir);
    std::string flood;
    for (int i = 0; i < 300; ++i) flood += "isestop\n";
    ASSERT_TRUE(client.Send(flood));
    ASSERT_TRUE(WaitFor([&] { return sink.answers > 0; }));
    const double sent = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE(client.Send("estop\n"));
    ASSERT_TRUE(WaitFor([&] { return !sink.Actions().empty(); }, 2000));
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - sent, 500.0);
    EXPECT_LT(sink.answers.load(), 200) << "the stop waited behind the queued lines";
}

// A burst of queries whose answers do not fit into the output FIFO until the
// client reads them, after it has written the whole burst: every answer
// comes, none lost to a full answer queue, so the client stays in step.
TEST_F(CommandPipeTest, ABurstOfQueriesGetsEveryAnswer)
{
    Command command(Setup());
    const int out = ::open(dir.getChildFile("Vantrello_out").getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(out, 0);
    ::fcntl(out, F_SETPIPE_SZ, 4096);
    const int in = ::open(dir.getChildFile("Vantrello_in").getFullPathName().toRawUTF8(), O_WRONLY);
    ASSERT_GE(in, 0);
    const int count = 10000;
    std::string burst;
    for (int i = 0; i < count; ++i) burst += "isestop\n";
    // A blocking write: the program reads while it goes in.
    for (size_t done = 0; done < burst.size();)
    {
        const ssize_t n = ::write(in, burst.data() + done, burst.size() - done);
        ASSERT_GT(n, 0);
        done += (size_t) n;
    }
    ::close(in);
    std::string answers;
    const double until = juce::Time::getMillisecondCounterHiRes() + 20000;
    while (std::count(answers.begin(), answers.end(), '\n') < count && juce::Time::getMillisecondCounterHiRes() < until)
    {
        char buffer[4096];
        const ssize_t n = ::read(out, buffer, sizeof buffer);
        if (n > 0) answers.append(buffer, (size_t) n);
        else juce::Thread::sleep(1);
    }
    ::close(out);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), count);
    EXPECT_EQ(answers.find_first_not_of("0\n"), std::string::npos);
}

// Lines as clients write them: "\r\n" endings, blanks and tabs around, any
// letter case of "estop". Every such "estop" is a stop, and a query with a
// "\r\n" is answered.
TEST_F(CommandPipeTest, LinesAreReadWithoutTheirLineEndsAndBlanksAndAnEStopInAnyCase)
{
    Command command(Setup());
    {
        ThreadSink sink;
        command.Pipe().SetPipeSink(&sink);
        PipeClient client(dir);
        const char* stops[] = { "estop\r\n", "estop \n", "estop\t\n", "ESTOP\n", "Estop\r\n", " \testop \r\n" };
        for (const char* stop : stops)
        {
            const size_t before = sink.Actions().size();
            ASSERT_TRUE(client.Send(stop));
            ASSERT_TRUE(WaitFor([&] { return sink.Actions().size() == before + 1; })) << stop;
            EXPECT_EQ(sink.Actions().back(), "estop") << stop;
        }
        command.Pipe().SetPipeSink(nullptr);
    }
    PipeClient client(dir);
    EXPECT_EQ(client.Ask("isestop\r"), "0\n");
    EXPECT_EQ(client.Ask("  ispause \t\r"), "0\n");
}

// Six clients poll "speed" and "isestop" as fast as they can, their writes
// meeting in the FIFO, so that the reads end anywhere inside the lines: not
// one emergency stop, and every answer comes.
TEST_F(CommandPipeTest, AQueryPolledByManyClientsIsNeverTakenAsAStop)
{
    // The sink outlives the command, whose thread may still be answering.
    ThreadSink sink;
    Command command(Setup());
    command.Pipe().SetPipeSink(&sink);
    LogCapture log;
    std::atomic<bool> polling { true };
    std::atomic<int> sent { 0 };
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c)
        clients.emplace_back([&] {
            std::string chunk;
            while (chunk.size() < 3900) chunk += "speed\nisestop\n";
            const int fd = ::open(dir.getChildFile("Vantrello_in").getFullPathName().toRawUTF8(), O_WRONLY);
            while (polling && fd >= 0)
                if (::write(fd, chunk.data(), chunk.size()) == (ssize_t) chunk.size()) sent += 2 * (int) (chunk.size() / 14);
            if (fd >= 0) ::close(fd);
        });
    juce::Thread::sleep(500);
    polling = false;
    for (std::thread& t : clients) t.join();
    EXPECT_GT(sent.load(), 1000);
    juce::Thread::sleep(300);
    EXPECT_TRUE(sink.Actions().empty()) << sink.Actions().size() << " lines taken as emergency stops";
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("emergency stop"), std::string::npos) << line;
}

// A line the pipe does not take is named in the log with the reason; blank
// lines are nothing to name.
TEST_F(CommandPipeTest, ALineThePipeDoesNotTakeIsNamedInTheLogWithItsReason)
{
    Command command(Setup());
    LogCapture log;
    PipeClient client(dir);
    const std::pair<const char*, const char*> cases[] = {
        { "Start", "\"Start\" not taken: commands and queries are written in lower case" },
        { "POSX", "\"POSX\" not taken: commands and queries are written in lower case" },
        { "launch", "\"launch\" not taken: it is no command or query of the pipe" },
        { "param a=1=2", "\"param a=1=2\" not taken: \"param\" needs the name of one parameter" },
        { "-hide", "\"-hide\" not taken: it is an option of the program's start" },
        // A name or a value read in part would write something nobody sent.
        { "param 100=-2,5", "\"param 100=-2,5\" not taken: the value \"-2,5\" is no number" },
        { "param 7=1e999", "\"param 7=1e999\" not taken: the value \"1e999\" is out of range" },
        { "param 12abc=4", "\"param 12abc=4\" not taken: \"12abc\" names no parameter" },
        { "param 6000=1", "\"param 6000=1\" not taken: numbered parameters run from 1 to 5000" },
    };
    std::string text = " \t\r\n\n";
    for (const auto& c : cases) text += std::string(c.first) + "\r\n";
    ASSERT_TRUE(client.Send(text));
    ASSERT_TRUE(WaitFor([&] { return log.Lines().size() >= std::size(cases); }));
    juce::Thread::sleep(100);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(cases[i].second), std::string::npos) << lines[i];
}

// Clients that ask without reading, in bursts: their answers are nobody's.
// A client that then opens the answer FIFO and asks gets its own answer
// first. One that asks by itself and opens the FIFO afterwards still gets it.
TEST_F(CommandPipeTest, AnswersNobodyReadsAreNotKeptForTheNextClient)
{
    Command command(Setup());
    std::vector<std::thread> clients;
    std::atomic<bool> asking { true };
    for (int c = 0; c < 3; ++c)
        clients.emplace_back([&] {
            PipeClient flood(dir);
            while (asking) flood.Send("speed\nlinecount\nposx\n");
        });
    juce::Thread::sleep(500);
    asking = false;
    for (std::thread& t : clients) t.join();
    // The flood has been read (all of it was written before the asker came).
    const int in = ::open(dir.getChildFile("Vantrello_in").getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(in, 0);
    ASSERT_TRUE(WaitFor([&] {
        int unread = -1;
        return ::ioctl(in, FIONREAD, &unread) == 0 && unread == 0;
    }));
    ::close(in);
    {
        PipeClient asker(dir);
        EXPECT_EQ(asker.Ask("input"), "00000000\n");
    }
    juce::Thread::sleep(300);
    PipeClient late(dir);
    ASSERT_TRUE(late.Send("limit\n"));
    juce::Thread::sleep(20);
    EXPECT_EQ(late.Receive(1, 1000), "00000000\n") << "the answer did not wait for its asker";
}
