// The application driven only through its named pipe, as another program
// would: FIFOs in a folder of the test's own (VANTRELLO_PIPE_FOLDER), the
// simulator as the controller, a run killed without clean-up and a restart.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "SignalStopTest.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
class AppPipe : public ::testing::Test
{
protected:
    fs::path dir;
    pid_t pid = -1;

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
        dir = fs::temp_directory_path() / ("vt_pipe_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path app(VT_APP_DIR);
        for (auto name : { "vantrello", "libvantrello.so" }) fs::copy_file(app / name, dir / name);
        fs::copy(app / "Lang", dir / "Lang", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        if (pid > 0) Quit(SIGKILL);
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Its standard output (answers and log lines) goes to `output`.
    void Start(const fs::path& output = "/dev/null")
    {
        pid = ::fork();
        if (pid == 0)
        {
            ::setenv("VANTRELLO_PIPE_FOLDER", dir.c_str(), 1);
            ::chdir(dir.c_str());
            const int null = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(null, STDOUT_FILENO);
            std::string self = (dir / "vantrello").string();
            char* argv[] = { self.data(), nullptr };
            ::execv(argv[0], argv);
            ::_exit(127);
        }
    }
    int Quit(int signal)
    {
        ::kill(pid, signal);
        int status = 0;
        for (int i = 0; i < 400 && ::waitpid(pid, &status, WNOHANG) != pid; ++i) std::this_thread::sleep_for(50ms);
        pid = -1;
        return status;
    }

    static bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (cond()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return cond();
    }

    bool Send(const std::string& line) const
    {
        const int fd = ::open((dir / "Vantrello_in").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return false;
        const std::string text = line + "\n";
        const bool ok = ::write(fd, text.data(), text.size()) == (ssize_t) text.size();
        ::close(fd);
        return ok;
    }
    // One query and its answer of `lines` lines; empty when none came.
    std::string Ask(const std::string& query, int lines = 1) const
    {
        const int fd = ::open((dir / "Vantrello_out").c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return {};
        // An input FIFO still full of other clients' lines takes the query
        // once there is room.
        const auto end = std::chrono::steady_clock::now() + 3s;
        bool sent = false;
        while (!(sent = Send(query)) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
        if (!sent)
        {
            ::close(fd);
            return {};
        }
        std::string text;
        while ((int) std::count(text.begin(), text.end(), '\n') < lines && std::chrono::steady_clock::now() < end)
        {
            char buffer[1024];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, (size_t) n);
            else std::this_thread::sleep_for(5ms);
        }
        ::close(fd);
        return text;
    }
    static double Axis(const std::string& positions, char letter)
    {
        const size_t at = positions.find(std::string(1, letter) + ": ");
        return at == std::string::npos ? NAN : std::atof(positions.c_str() + at + 3);
    }
    bool Ready() const { return Ask("isestop") == "0\n"; }
    static std::string Text(const fs::path& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(AppPipe, AProgramSentThroughThePipeRunsOnTheSimulatorAndAKilledRunLeavesNoDeadPipe)
{
    Start();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "Vantrello_in"); }));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "Vantrello_in").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));

    ASSERT_TRUE(Send("gcode \"G1 X5 Y3 F1200|G1 Z-2\""));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "2\n"; }));
    // The start is on once the machine side has seen the program.
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return Ask("line") != "-1\n" || Axis(Ask("posmachine", 9), 'X') > 0.0;
    }));
    ASSERT_TRUE(WaitFor([&] {
        const std::string p = Ask("posmachine", 9);
        return std::abs(Axis(p, 'X') - 5.0) < 1e-3 && std::abs(Axis(p, 'Y') - 3.0) < 1e-3
               && std::abs(Axis(p, 'Z') + 2.0) < 1e-3;
    })) << Ask("posmachine", 9);

    // Killed: nothing removes the FIFOs; the next start must still have its pipe.
    Quit(SIGKILL);
    ASSERT_TRUE(fs::exists(dir / "Vantrello_in"));
    Start();
    EXPECT_TRUE(WaitFor([&] { return Ready(); })) << "the pipe stayed off after an unclean end";
    const int status = Quit(SIGINT);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(dir / "Vantrello_in")) << "a clean end removes its FIFOs";
}

// Writes `text` whole, waiting for room in the FIFO as a shell's echo does.
bool SendBlocking(const fs::path& fifo, const std::string& text)
{
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += (size_t) n;
    }
    ::close(fd);
    return done == text.size();
}

// Other clients flood the pipe with parameter writes during a run; an
// "estop" written behind them still stops the machine at once. Also: a
// "gcode " line splits at "|" and "\\".
TEST_F(AppPipe, AnEStopStopsTheRunAtOnceBehindAParameterFlood)
{
    Start();
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    ASSERT_TRUE(Send("gcode G0 X1|G1 Y2\\M30"));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "3\n"; })) << Ask("linecount");

    // 10 mm/s at most: 40 mm take four seconds.
    ASSERT_TRUE(Send("gcode \"G1 X40 F600|M30\""));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "2\n"; })) << Ask("linecount");
    const auto sentStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return Ask("line") != "-1\n" || Axis(Ask("posmachine", 9), 'X') > 0.0;
    }));

    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([this, w] {
            std::string chunk;
            while (chunk.size() < 3900) chunk += "param _flood" + std::to_string(w) + "=1\n";
            for (int i = 0; i < 8; ++i) SendBlocking(dir / "Vantrello_in", chunk);
        });
    std::this_thread::sleep_for(500ms);
    const auto stopSent = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendBlocking(dir / "Vantrello_in", "estop\n"));
    for (auto& t : writers) t.join();

    ASSERT_TRUE(WaitFor([&] { return Ask("isestop") == "1\n"; }, 60s)) << "the stop was lost";
    // Where it stopped tells when it stopped: no faster than 10 mm/s since
    // the start was first asked for, plus half a second for the stop.
    const double x = Axis(Ask("posmachine", 9), 'X');
    const double secondsToStop = std::chrono::duration<double>(stopSent - sentStart).count() + 0.5;
    EXPECT_LT(x, 10.0 * secondsToStop) << "the stop came too late";
    EXPECT_LT(x, 39.0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Axis(Ask("posmachine", 9), 'X'), x) << "the machine still moves";
    Quit(SIGINT);
}

// A move on the line of a work offset runs in a run as in the records: the
// machine ends at the offset's X 5, not where the line began.
TEST_F(AppPipe, AMoveOnTheLineOfAWorkOffsetRuns)
{
    Start();
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    ASSERT_TRUE(Send("gcode G21 G90|G53 G0 X0|G10 L2 P2 X5|G55 G0 X0|M2"));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "5\n"; })) << Ask("linecount");
    // One start: it is asked for again only until the run is seen, since a
    // start that waits in line behind a finished run would begin another.
    const auto begun = [&] { return Ask("line") != "-1\n" || std::abs(Axis(Ask("posmachine", 9), 'X') - 5.0) < 1e-3; };
    ASSERT_TRUE(WaitFor([&] {
        if (begun()) return true;
        Send("start");
        return WaitFor(begun, 2s);
    })) << "the run never began";
    ASSERT_TRUE(WaitFor([&] { return Ask("line") == "-1\n" && std::abs(Axis(Ask("posmachine", 9), 'X') - 5.0) < 1e-3; }))
        << "the machine stayed at " << Ask("posmachine", 9);
    std::this_thread::sleep_for(500ms);
    EXPECT_NEAR(Axis(Ask("posmachine", 9), 'X'), 5.0, 1e-3);
    Quit(SIGINT);
}

// `printf pos; echo estop` from two clients: the stop is not lost in "posestop".
TEST_F(AppPipe, AnotherClientsHalfLineDoesNotSwallowAnEStop)
{
    Start();
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    ASSERT_TRUE(SendBlocking(dir / "Vantrello_in", "pos"));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(SendBlocking(dir / "Vantrello_in", "estop\n"));
    EXPECT_TRUE(WaitFor([&] { return Ask("isestop") == "1\n"; }, 5s)) << Ask("isestop");
    Quit(SIGINT);
}
}

namespace
{
// A program's script that never ends holds the machine's thread. "stop" ends
// it, and the machine runs the next program; "estop" ends it too, and the
// "exit" that follows ends the application at once, cleanly.
// A client sends programs faster than their previews are built: each one
// gives up the preview of the one before. That is no abort anyone asked for:
// no "Abort!" alert may open, since everything the pipe sends after it would
// wait for someone to click it away. The last program runs.
TEST_F(AppPipe, ProgramsSentFasterThanTheirPreviewsLeaveNoAlertInTheWay)
{
    Start();
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    const std::string loop = "gcode \"#1=1|F600|o100 while [#1 LE 200000]|G1 X[#1 MOD 7] Y[#1 MOD 2]|#1=[#1+1]|o100 endwhile|M2\"\n";
    ASSERT_TRUE(SendBlocking(dir / "Vantrello_in", loop + loop + loop + loop + "gcode \"G21 G90|G1 X3 F3000|M30\"\n"));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "3\n"; }));
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return std::abs(Axis(Ask("posmachine", 9), 'X') - 3.0) < 1e-3;
    })) << "the run never started: " << Ask("posmachine", 9);
}

TEST_F(AppPipe, StopAndEStopEndAnEndlessProgramScript)
{
    SKIP_WITHOUT_SIGNAL_STOPS();
    Start();
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    // G54 waits for the move to end before the script line runs.
    const std::string endless = "gcode \"G21 G90|G0 X1|G54|!while (true) {}|G0 X50\"";
    ASSERT_TRUE(Send(endless));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "5\n"; }));
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return Axis(Ask("posmachine", 9), 'X') > 0.999;
    })) << Ask("posmachine", 9);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Send("stop"));
    // The machine is free again: the next program loads and runs.
    ASSERT_TRUE(WaitFor([&] {
        Send("gcode \"G21 G90|G0 X5\"");
        return Ask("linecount") == "2\n";
    }, 5s)) << "the machine stays busy after stop";
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return std::abs(Axis(Ask("posmachine", 9), 'X') - 5.0) < 1e-3;
    })) << Ask("posmachine", 9);
    EXPECT_LT(Axis(Ask("posmachine", 9), 'X'), 5.5);

    ASSERT_TRUE(WaitFor([&] {
        Send(endless);
        return Ask("linecount") == "5\n";
    }, 5s));
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return Axis(Ask("posmachine", 9), 'X') < 1.001;
    })) << Ask("posmachine", 9);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Send("estop"));
    ASSERT_TRUE(WaitFor([&] { return Ask("isestop") == "1\n"; }));
    const auto asked = std::chrono::steady_clock::now();
    // The pipe goes once the scripts have ended and the command object is
    // taken down: the exit was not held behind the script. What the process
    // does after that (and a sanitizer's leak check at its very end) is timed
    // by the bound of the wait alone.
    int status = 0;
    bool exited = false;
    ASSERT_TRUE(WaitFor([&] {
        Send("exit");
        exited = ::waitpid(pid, &status, WNOHANG) == pid;
        return exited || !fs::exists(dir / "Vantrello_in");
    }, 10s)) << "still running";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    ASSERT_TRUE(exited || WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s)) << "still running";
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
}

namespace
{
// Six clients flood the pipe for a second, as shell loops would: four with
// parameter writes, two with work-position queries whose answers nobody
// reads. What waits is bounded by the time it takes: a query sent after the
// flood is answered within a second, after a write sent with it, and its
// answer is the first one its asker reads; the log says what was dropped,
// by kind.
TEST_F(AppPipe, AFloodFromSixClientsLeavesThePipeAnsweringWithinASecond)
{
    const fs::path output = dir / "output.txt";
    Start(output);
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    std::atomic<bool> flooding { true };
    std::vector<std::thread> writers;
    for (int w = 0; w < 6; ++w)
        writers.emplace_back([this, w, &flooding] {
            std::string chunk;
            for (int i = 0; chunk.size() < 3900; ++i)
                chunk += w < 4 ? "param 10" + std::to_string(w) + "=" + std::to_string(i) + "\n" : "posx\n";
            while (flooding) SendBlocking(dir / "Vantrello_in", chunk);
        });
    std::this_thread::sleep_for(1s);
    flooding = false;
    for (auto& t : writers) t.join();
    const auto ended = std::chrono::steady_clock::now();

    // Nobody read the flood's answers: none of them comes before the
    // asker's own.
    const int fd = ::open((dir / "Vantrello_out").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendBlocking(dir / "Vantrello_in", "param 77=42\nparam 77\n"));
    std::string text;
    while (text.find("42.000000\n") == std::string::npos && std::chrono::steady_clock::now() - ended < 5s)
    {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, (size_t) n);
        else std::this_thread::sleep_for(2ms);
    }
    const auto answered = std::chrono::steady_clock::now();
    ::close(fd);
    ASSERT_NE(text.find("42.000000\n"), std::string::npos) << "no answer 5 s after the flood";
    EXPECT_EQ(text.find("42.000000\n"), 0u) << "the flood's answers came first: " << text.substr(0, 200);
    EXPECT_LT(answered - ended, 1s) << "answered "
        << std::chrono::duration<double>(answered - ended).count() << " s after the flood";

    // Whether the flood outran the program at all depends on the machine's
    // speed; when it did, the log names what gave way, and only lines that
    // may give way did (which of those depends on how long each took).
    const std::string log = Text(output);
    const size_t at = log.find("line(s) dropped (");
    if (at != std::string::npos)
    {
        const std::string said = log.substr(at, log.find('\n', at) - at);
        EXPECT_TRUE(said.find("work positions") != std::string::npos
                    || said.find("\"param\" writes") != std::string::npos)
            << said;
    }
    EXPECT_EQ(Ask("isestop"), "0\n");
    Quit(SIGINT);
}

// "exit" while the program moves the machine is refused, and the window's
// log says why; while a script of the program loops for ever (the machine
// at rest, the engine's thread held), "exit" stops the script as "stop"
// does and the application ends, cleanly.
TEST_F(AppPipe, ExitIsRefusedWhileTheMachineMovesAndEndsAnEndlessProgramScript)
{
    SKIP_WITHOUT_SIGNAL_STOPS();
    const fs::path output = dir / "output.txt";
    Start(output);
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    ASSERT_TRUE(Send("gcode \"G21 G90|G1 X40 F600|M30\""));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "3\n"; }));
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return Axis(Ask("posmachine", 9), 'X') > 0.5;
    }));
    ASSERT_TRUE(Send("exit"));
    EXPECT_TRUE(WaitFor([&] { return Text(output).find("not closed while the machine runs") != std::string::npos; },
                        3s))
        << "the refusal is not in the log";
    const double x = Axis(Ask("posmachine", 9), 'X');
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the application ended during the move";
    EXPECT_GT(Axis(Ask("posmachine", 9), 'X'), x) << "the move did not go on";
    ASSERT_TRUE(Send("stop"));
    ASSERT_TRUE(WaitFor([&] {
        Send("gcode \"G21 G90|G0 X1|G54|!while (true) {}|G0 X50\"");
        return Ask("linecount") == "5\n";
    }));
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return std::abs(Axis(Ask("posmachine", 9), 'X') - 1.0) < 1e-3;
    })) << Ask("posmachine", 9);
    std::this_thread::sleep_for(500ms);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send("exit"));
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s)) << "still running";
    pid = -1;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(Text(output).find("the script is stopped"), std::string::npos);
}
}

namespace
{
// A program that begins with an arc is checked and drawn from where the
// machine stands, as it will run: valid from there, it can be started, and
// the run goes round the arc to its end.
TEST_F(AppPipe, AProgramThatBeginsWithAnArcIsCheckedFromWhereTheMachineStands)
{
    Start();
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    const auto at = [&](double x, double y) {
        const std::string p = Ask("posmachine", 9);
        return std::abs(Axis(p, 'X') - x) < 1e-3 && std::abs(Axis(p, 'Y') - y) < 1e-3;
    };
    ASSERT_TRUE(WaitFor([&] {
        if (at(30.0, 10.0)) return true;
        Send("mdi G21 G90 G0 X30 Y10");
        return WaitFor([&] { return at(30.0, 10.0); }, 3s);
    })) << Ask("posmachine", 9);
    // Valid only from (30, 10): from the origin the radius to its end would
    // be 41 mm against 10 mm to its start.
    // Sent again until taken: a program is refused while the MDI move is
    // still being wound up.
    ASSERT_TRUE(WaitFor([&] {
        Send("gcode \"G21 G90|G2 X50 Y10 I10 J0 F600|M2\"");
        return WaitFor([&] { return Ask("linecount") == "3\n"; }, 1s);
    })) << Ask("linecount");
    double highest = 10.0;
    const auto begun = [&] {
        const std::string p = Ask("posmachine", 9);
        highest = std::max(highest, Axis(p, 'Y'));
        return Ask("line") != "-1\n" || std::abs(Axis(p, 'X') - 30.0) > 1e-3;
    };
    ASSERT_TRUE(WaitFor([&] {
        if (begun()) return true;
        Send("start");
        return WaitFor(begun, 2s);
    })) << "the run never began: the program was refused from " << Ask("posmachine", 9);
    ASSERT_TRUE(WaitFor([&] {
        highest = std::max(highest, Axis(Ask("posmachine", 9), 'Y'));
        return Ask("line") == "-1\n" && at(50.0, 10.0);
    })) << "the run ended at " << Ask("posmachine", 9);
    // Clockwise about (40, 10) from its left end: over the top, not straight.
    EXPECT_GT(highest, 15.0);
    Quit(SIGINT);
}

// "estop" as clients write it, during an MDI move at 5 mm/s: with "\r\n", a
// blank or a tab behind it, in capitals. Each stops the machine within a
// fifth of a second, 1 mm: measured from where it stood when the stop was
// sent to where it stands still. Each from a fresh start, since the pipe
// engages the stop and never releases it.
TEST_F(AppPipe, AnEStopAsClientsWriteItStopsAMoveWithinAFifthOfASecond)
{
    const char* stops[] = { "estop\r\n", "estop \n", "estop\t\n", "ESTOP\n", "Estop\n" };
    for (const char* stop : stops)
    {
        SCOPED_TRACE(::testing::PrintToString(std::string(stop)));
        Start();
        ASSERT_TRUE(WaitFor([&] { return Ready(); }));
        ASSERT_TRUE(WaitFor([&] {
            Send("mdi G1 X150 F300");
            return WaitFor([&] { return Axis(Ask("posmachine", 9), 'X') > 0.5; }, 2s);
        })) << "the move never began";
        std::this_thread::sleep_for(300ms);
        const double sentAt = Axis(Ask("posmachine", 9), 'X');
        ASSERT_TRUE(SendBlocking(dir / "Vantrello_in", stop));
        ASSERT_TRUE(WaitFor([&] { return Ask("isestop") == "1\n"; }, 2s)) << "no emergency stop";
        std::this_thread::sleep_for(300ms);
        const double stoppedAt = Axis(Ask("posmachine", 9), 'X');
        EXPECT_LT(stoppedAt - sentAt, 1.0) << "from " << sentAt << " to " << stoppedAt;
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(Axis(Ask("posmachine", 9), 'X'), stoppedAt) << "the machine still moves";
        EXPECT_EQ(Quit(SIGINT), 0);
    }
}

// Six clients poll "speed" and "isestop" for a second, as fast as shell loops
// can, with the answer FIFO closed: their writes meet in the FIFO and the
// program's reads end anywhere inside their lines. Not one emergency stop.
// Then a client opens the answer FIFO and asks: the first answer it reads is
// its own, none of the flood's.
TEST_F(AppPipe, IsEStopPolledBySixClientsStopsNothingAndTheNextAskerGetsItsOwnAnswer)
{
    const fs::path output = dir / "output.txt";
    Start(output);
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    ASSERT_TRUE(Send("gcode G21 G90|G0 X1|M2"));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "3\n"; }));
    std::atomic<bool> polling { true };
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c)
        clients.emplace_back([this, &polling] {
            std::string chunk;
            while (chunk.size() < 3900) chunk += "speed\nisestop\n";
            while (polling) SendBlocking(dir / "Vantrello_in", chunk);
        });
    std::this_thread::sleep_for(1s);
    polling = false;
    for (auto& t : clients) t.join();

    const std::string count = Ask("linecount");
    EXPECT_EQ(count.substr(0, count.find('\n') + 1), "3\n") << count.substr(0, 200);
    const std::string positions = Ask("pos", 9);
    EXPECT_EQ(positions.rfind("X: ", 0), 0u) << positions.substr(0, 200);
    EXPECT_EQ(Ask("isestop"), "0\n");
    const std::string log = Text(output);
    EXPECT_EQ(log.find("taken as an emergency stop"), std::string::npos) << "the log says a line was";
    Quit(SIGINT);
}

// A program prints line after line (each line goes to standard output from
// the engine's thread, and again as a log line) while clients poll the pipe
// (each answer goes to standard output from the pipe's thread). Every line
// of standard output is whole: no answer inside a printed line, no two lines
// on one. Before, an answer could land between a log line and its line end.
TEST_F(AppPipe, StandardOutputKeepsEveryLineWholeWhileLogLinesAndAnswersMeet)
{
    const fs::path output = dir / "output.txt";
    Start(output);
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    const std::string printed = "PRINTED-" + std::string(120, 'x') + "-END";
    const int repeats = 1500;
    ASSERT_TRUE(Send("gcode G21 G90|o1 repeat [" + std::to_string(repeats) + "]|(print," + printed + ")|o1 endrepeat|M2"));
    ASSERT_TRUE(WaitFor([&] { return Ask("linecount") == "5\n"; })) << Ask("linecount");

    std::atomic<bool> polling { true };
    std::vector<std::thread> clients;
    for (int c = 0; c < 3; ++c)
        clients.emplace_back([this, &polling] {
            std::string chunk;
            while (chunk.size() < 3900) chunk += "isestop\n";
            while (polling) SendBlocking(dir / "Vantrello_in", chunk);
        });
    auto count = [&output](const std::string& line) {
        std::ifstream in(output);
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l == line ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] {
        Send("start");
        return count(printed) > 0;
    })) << "the program did not run";
    // Each printed line comes twice: printed, and as a log line.
    const bool ended = WaitFor([&] { return count(printed) >= 2 * repeats; }, 60s);
    polling = false;
    for (auto& t : clients) t.join();
    ASSERT_TRUE(ended) << count(printed) << " printed lines";
    Quit(SIGINT);

    std::ifstream in(output);
    int answers = 0, whole = 0;
    std::vector<std::string> broken;
    for (std::string line; std::getline(in, line);)
    {
        if (line == "0") ++answers;
        if (line == printed) ++whole;
        else if (line.find("PRINTED") != std::string::npos) broken.push_back(line);
    }
    EXPECT_TRUE(broken.empty()) << broken.size() << " lines joined or cut, the first: " << broken.front();
    EXPECT_EQ(whole, 2 * repeats);
    EXPECT_GT(answers, 1000) << "too few answers met the printed lines";
}
}
