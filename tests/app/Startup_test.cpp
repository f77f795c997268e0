// Whole-application tests: the host and library are copied into a temporary
// folder (as an installation), started under the test's X display and ended
// the way a user's quit or a crash would end them.
#include "SilentPort.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the running instance answers on its pipe in `pipeFolder`; empty when
// nothing came within three seconds.
std::string AskPipe(const fs::path& pipeFolder, const std::string& query)
{
    const int out = ::open((pipeFolder / "Vantrello_out").c_str(), O_RDONLY | O_NONBLOCK);
    const int in = ::open((pipeFolder / "Vantrello_in").c_str(), O_WRONLY | O_NONBLOCK);
    std::string text;
    if (out >= 0 && in >= 0 && ::write(in, (query + "\n").data(), query.size() + 1) == (ssize_t) query.size() + 1)
    {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end)
        {
            char buffer[256];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, (size_t) n);
            else std::this_thread::sleep_for(5ms);
        }
    }
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    return text;
}

// Writes one line to the running instance's pipe in `pipeFolder`.
bool SendPipe(const fs::path& pipeFolder, const std::string& line)
{
    const int in = ::open((pipeFolder / "Vantrello_in").c_str(), O_WRONLY | O_NONBLOCK);
    if (in < 0) return false;
    const std::string text = line + "\n";
    const bool ok = ::write(in, text.data(), text.size()) == (ssize_t) text.size();
    ::close(in);
    return ok;
}

// Kills a started instance when a failed step leaves the test early: it
// would hold the test's output open.
struct EndOnFailure
{
    pid_t pid;
    ~EndOnFailure() { if (pid > 0) ::kill(pid, SIGKILL); }
};

class Install : public ::testing::Test
{
protected:
    fs::path dir;

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        dir = fs::temp_directory_path() / ("vt_app_" + std::to_string(::getpid()) + "_"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::path app(VT_APP_DIR);
        for (auto name : { "vantrello", "libvantrello.so" })
            fs::copy_file(app / name, dir / name);
        fs::copy(app / "Lang", dir / "Lang", fs::copy_options::recursive);
        fs::copy(app / "Samples", dir / "Samples", fs::copy_options::recursive);
        // Its own pipe and instance lock: apart from any other instance on the machine.
        ::setenv("VANTRELLO_PIPE_FOLDER", dir.c_str(), 1);
    }

    void TearDown() override
    {
        if (! dir.empty()) fs::remove_all(dir);
    }

    struct Running { pid_t pid = -1; int out = -1; };

    Running Start(const std::vector<std::string>& args)
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        if (pid == 0)
        {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::chdir(dir.c_str());
            std::vector<std::string> all { (dir / "vantrello").string() };
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        return { pid, fds[0] };
    }

    // Reads what the process wrote so far.
    static void Drain(Running& r, std::string& out)
    {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(r.out, buf, sizeof buf)) > 0) out.append(buf, (size_t) n);
    }

    static bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = 20s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (cond()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return cond();
    }

    // The instance has come up far enough to answer on its pipe, which it
    // opens last: a loaded machine may need much longer than a quiet one.
    bool Answering() const { return AskPipe(dir, "linecount") == "0\n"; }

    // Waits for the process to end and returns its wait status.
    static int Finish(Running& r, std::string& out)
    {
        int status = 0;
        for (int i = 0; i < 400; ++i)
        {
            Drain(r, out);
            if (::waitpid(r.pid, &status, WNOHANG) == r.pid) { Drain(r, out); ::close(r.out); return status; }
            std::this_thread::sleep_for(50ms);
        }
        ::kill(r.pid, SIGKILL);
        ::waitpid(r.pid, &status, 0);
        ::close(r.out);
        ADD_FAILURE() << "process did not end; output:\n" << out;
        return status;
    }

    // Waits for the end of an instance that was asked to end, which must be
    // a normal one.
    static void ExpectNormalEnd(Running& r, EndOnFailure& guard, std::string& out)
    {
        const int status = Finish(r, out);
        guard.pid = -1;
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    }

    // Starts, waits until the instance answers on its pipe, quits with
    // SIGINT. A SIGINT before the application has taken the signal over
    // kills it outright, and a slow machine may not be that far after any
    // fixed time.
    int RunAndQuit(const std::vector<std::string>& args, const fs::path& settings, std::string& out)
    {
        auto r = Start(args);
        EXPECT_TRUE(WaitFor([&] { return fs::exists(settings); })) << "settings file never appeared";
        EXPECT_TRUE(WaitFor([&] { return Answering(); })) << "never answered on its pipe";
        ::kill(r.pid, SIGINT);
        return Finish(r, out);
    }
};

TEST_F(Install, ProfileArgumentCreatesProfileAndCountsStarts)
{
    auto settings = dir / "Profiles" / "Lathe" / "Settings.settings";
    for (int run = 1; run <= 2; ++run)
    {
        std::string out;
        int status = RunAndQuit({ "-P", "Lathe" }, settings, out);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        auto text = ReadFile(settings);
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n", 0), 0u);
        EXPECT_NE(text.find("  <cnt>" + std::to_string(run) + "</cnt>\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("<displayRefresh>150</displayRefresh>"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir / "Profiles" / "Default"));
}

TEST_F(Install, UnreadableSettingsFileIsKeptAside)
{
    const std::string broken = "<?xml version=\"1.0\"?>\n<Settings><cnt>41</cnt><displayRefresh>";
    const std::string foreign = "<?xml version=\"1.0\"?>\n<Other><cnt>41</cnt></Other>\n";
    // So deep that a reader taking one call per level would run out of stack.
    std::string deep = "<?xml version=\"1.0\"?>\n<Settings>";
    for (int i = 0; i < 50000; ++i) deep += "<a>";
    for (int i = 0; i < 50000; ++i) deep += "</a>";
    deep += "</Settings>\n";
    // An entity of its own, which the XML reader expanded without end (found by fuzzing).
    const std::string entity("<?\?>\n<!DOCTYPEe[<!ENTITY e \x81\x1f;k>&]>\n<Settings>\x1ck>&e;>", 53);
    for (const auto& content : { broken, foreign, deep, entity })
    {
        auto folder = dir / "Profiles" / "Default";
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "Settings.settings", std::ios::binary) << content;

        std::string out;
        int status = RunAndQuit({}, folder / "Settings.settings", out);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(out.find("could not be read"), std::string::npos) << out;

        bool kept = false;
        for (auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "Settings.settings" && ReadFile(e.path()) == content) kept = true;
        EXPECT_TRUE(kept) << "the unreadable file's content was lost";
        EXPECT_NE(ReadFile(folder / "Settings.settings").find("<cnt>1</cnt>"), std::string::npos);
    }
}

// An installation that still has the old flat files beside the host, with
// values out of range, and a language file.
TEST_F(Install, OldFlatFilesAreMigratedAndHeldToTheirRanges)
{
    std::ofstream(dir / "vantrello.settings", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n"
           "  <cnt>6</cnt>\r\n  <displayRefresh>10</displayRefresh>\r\n  <jogPotCenter>900</jogPotCenter>\r\n"
           "  <cycleTime>nan</cycleTime>\r\n  <units>2</units>\r\n  <lang>Test.txt</lang>\r\n</Settings>\r\n";
    std::ofstream(dir / "vantrello.tbl", std::ios::binary) << "tools";
    std::ofstream(dir / "vantrello.tbl.bak", std::ios::binary) << "stale";
    std::ofstream(dir / "Lang" / "Test.txt", std::ios::binary) << "(name,Test)\nCancel=Abbruch\n";

    auto folder = dir / "Profiles" / "Default";
    std::string out;
    int status = RunAndQuit({}, folder / "Settings.settings", out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(ReadFile(folder / "ToolTable.txt"), "tools");
    EXPECT_FALSE(fs::exists(dir / "vantrello.settings"));
    EXPECT_FALSE(fs::exists(dir / "vantrello.tbl"));
    EXPECT_FALSE(fs::exists(dir / "vantrello.tbl.bak"));
    auto text = ReadFile(folder / "Settings.settings");
    for (auto line : { "  <cnt>7</cnt>\r\n", "  <displayRefresh>50</displayRefresh>\r\n",
                       "  <jogPotCenter>341</jogPotCenter>\r\n", "  <cycleTime>0.00100000000000000002</cycleTime>\r\n",
                       "  <units>1</units>\r\n", "  <lang>Test.txt</lang>\r\n" })
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// Whether a top-level window titled with the product name, other than the
// splash, is mapped on the test's display.
// A window of process `pid` titled "Vantrello" (not the splash) is shown;
// windows of any other instance on the display do not count.
bool MainWindowViewable(pid_t pid)
{
    const std::string cmd =
        "for id in $(xwininfo -root -tree | grep '\"Vantrello\"' | grep -v '400x180' | awk '{print $1}'); do "
        "xprop -id $id _NET_WM_PID | grep -qx '_NET_WM_PID(CARDINAL) = " + std::to_string(pid) + "' || continue; "
        "xwininfo -id $id | grep -q IsViewable && exit 0; done; exit 1";
    return std::system(cmd.c_str()) == 0;
}

// A fresh profile names the simulator as its controller: the application opens
// it at start-up and closes it before the settings are saved, so the position
// and play the simulator holds reach the settings file (here the play, which
// opening limits to the axis's backlash of 10 steps).
TEST_F(Install, SimulatorIsOpenedAndItsPositionPersisted)
{
    auto folder = dir / "Profiles" / "Default";
    fs::create_directories(folder);
    std::ofstream(folder / "Settings.settings", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n"
           "  <cnt>1</cnt>\r\n  <simBacklashEnabled>1</simBacklashEnabled>\r\n"
           "  <motorStepsPerUnit0>100</motorStepsPerUnit0>\r\n  <motorBacklash0>0.1</motorBacklash0>\r\n"
           "  <simPosition0>1234</simPosition0>\r\n  <simBacklash0>50</simBacklash0>\r\n</Settings>\r\n";
    std::string out;
    const auto before = fs::last_write_time(folder / "Settings.settings");
    auto r = Start({});
    EXPECT_TRUE(WaitFor([&] { return fs::last_write_time(folder / "Settings.settings") != before || MainWindowViewable(r.pid); }));
    std::this_thread::sleep_for(1500ms);
    ::kill(r.pid, SIGINT);
    int status = Finish(r, out);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    auto text = ReadFile(folder / "Settings.settings");
    EXPECT_NE(text.find("<simPosition0>1234.00000000000000000000</simPosition0>"), std::string::npos) << text;
    EXPECT_NE(text.find("<simBacklash0>10.00000000000000000000</simBacklash0>"), std::string::npos) << text;
    EXPECT_NE(text.find("<firmware>20180110</firmware>"), std::string::npos) << text;
}

TEST_F(Install, HideKeepsTheMainWindowHidden)
{
    auto settings = dir / "Profiles" / "Default" / "Settings.settings";
    for (bool hide : { true, false })
    {
        auto r = Start(hide ? std::vector<std::string>{ "hide" } : std::vector<std::string>{ "hide", "more" });
        ASSERT_TRUE(WaitFor([&] { return fs::exists(settings) && Answering(); }));
        if (hide)
            EXPECT_FALSE(WaitFor([&] { return MainWindowViewable(r.pid); }, 1500ms)) << "shown after start-up";
        else
            EXPECT_TRUE(WaitFor([&] { return MainWindowViewable(r.pid); })) << "never shown";
        ::kill(r.pid, SIGINT);
        std::string out;
        int status = Finish(r, out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    }
}

TEST_F(Install, FatalSignalPrintsCrashReportThroughPipe)
{
    auto r = Start({});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "Profiles" / "Default" / "Settings.settings") && Answering(); }));
    ::kill(r.pid, SIGSEGV);
    std::string out;
    int status = Finish(r, out);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_NE(out.find("CrashHandler:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n"), std::string::npos) << "no backtrace lines:\n" << out;
}

TEST_F(Install, ASecondStartHandsItsCommandLineToTheFirstOrSaysItCouldNot)
{
    auto settings = dir / "Profiles" / "Default" / "Settings.settings";
    const fs::path pipes = dir / "pipes";
    fs::create_directories(pipes);
    ::setenv("VANTRELLO_PIPE_FOLDER", pipes.c_str(), 1);
    auto first = Start({});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(settings) && AskPipe(pipes, "linecount") == "0\n"; }));
    const auto before = ReadFile(settings);

    // A first instance it cannot reach (its input FIFO taken away): the
    // start says so and fails.
    fs::rename(pipes / "Vantrello_in", pipes / "away");
    std::string out2;
    auto unreachable = Start({ "Samples/Square.nc" });
    int status2 = Finish(unreachable, out2);
    fs::rename(pipes / "away", pipes / "Vantrello_in");
    ASSERT_TRUE(WIFEXITED(status2));
    EXPECT_EQ(WEXITSTATUS(status2), 1) << out2;
    EXPECT_NE(out2.find("could not be handed to it"), std::string::npos) << out2;
    EXPECT_EQ(AskPipe(pipes, "linecount"), "0\n");

    ::setenv("VANTRELLO_PIPE_FOLDER", pipes.c_str(), 1);
    std::string out3;
    auto second = Start({ "Samples/Square.nc" });
    int status3 = Finish(second, out3);
    ASSERT_TRUE(WIFEXITED(status3));
    EXPECT_EQ(WEXITSTATUS(status3), 0) << out3;
    EXPECT_NE(out3.find("it opened " + (dir / "Samples" / "Square.nc").string()), std::string::npos) << out3;
    EXPECT_TRUE(WaitFor([&] { return AskPipe(pipes, "linecount") == "17\n"; }, 10s)) << AskPipe(pipes, "linecount");
    EXPECT_EQ(ReadFile(settings), before) << "the second start wrote the first one's settings";

    ::kill(first.pid, SIGINT);
    std::string out1;
    int status1 = Finish(first, out1);
    ASSERT_TRUE(WIFEXITED(status1));
    EXPECT_EQ(WEXITSTATUS(status1), 0);
}

// One instance per user and pipe folder, not per machine: an instance that
// another user (or a test) runs with a pipe of its own never turns this start
// into a second one.
TEST_F(Install, InstancesWithPipesOfTheirOwnRunSideBySide)
{
    const fs::path one = dir / "one", two = dir / "two";
    fs::create_directories(one);
    fs::create_directories(two);
    ::setenv("VANTRELLO_PIPE_FOLDER", one.c_str(), 1);
    auto first = Start({ "-P", "One" });
    ASSERT_TRUE(WaitFor([&] { return AskPipe(one, "linecount") == "0\n"; }));
    ::setenv("VANTRELLO_PIPE_FOLDER", two.c_str(), 1);
    auto second = Start({ "-P", "Two" });
    EXPECT_TRUE(WaitFor([&] { return AskPipe(two, "linecount") == "0\n"; })) << "the second did not start";
    EXPECT_EQ(AskPipe(one, "linecount"), "0\n");

    for (auto* r : { &second, &first })
    {
        ::kill(r->pid, SIGINT);
        std::string out;
        const int status = Finish(*r, out);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    }
}

// "-P <profile> <file>": the file opens at the first start, and a second
// start hands it over and says what became of it. While a program runs the
// file is not opened; the window says so and the second start fails.
TEST_F(Install, AProfileSwitchWithAFileOpensItAtFirstAndSecondStartButNotDuringARun)
{
    const fs::path pipes = dir / "pipes";
    fs::create_directories(pipes);
    ::setenv("VANTRELLO_PIPE_FOLDER", pipes.c_str(), 1);
    auto first = Start({ "-P", "Lathe", "Samples/Square.nc" });
    EndOnFailure guard { first.pid };
    ASSERT_TRUE(WaitFor([&] { return AskPipe(pipes, "linecount") == "17\n"; })) << AskPipe(pipes, "linecount");
    EXPECT_TRUE(fs::exists(dir / "Profiles" / "Lathe" / "Settings.settings"));

    // Sent once: the pipe holds a paste while the preview before it is
    // built. A copy sent again would wait in line and replace the file the
    // second start opens below.
    ASSERT_TRUE(SendPipe(pipes, "gcode G0 X1|M30"));
    ASSERT_TRUE(WaitFor([&] { return AskPipe(pipes, "linecount") == "2\n"; }, 40s)) << AskPipe(pipes, "linecount");
    std::string out2;
    auto second = Start({ "-P", "Lathe", "Samples/Square.nc" });
    const int status2 = Finish(second, out2);
    ASSERT_TRUE(WIFEXITED(status2)) << out2;
    EXPECT_EQ(WEXITSTATUS(status2), 0) << out2;
    EXPECT_NE(out2.find("it opened " + (dir / "Samples" / "Square.nc").string()), std::string::npos) << out2;
    EXPECT_TRUE(WaitFor([&] { return AskPipe(pipes, "linecount") == "17\n"; }, 10s));

    // A slow move on the simulator keeps the machine busy.
    ASSERT_TRUE(SendPipe(pipes, "gcode G1 X40 F60|M30"));
    ASSERT_TRUE(WaitFor([&] { return AskPipe(pipes, "linecount") == "2\n"; }, 40s)) << AskPipe(pipes, "linecount");
    // The start, too, waits in line for the preview of the program it starts.
    ASSERT_TRUE(SendPipe(pipes, "start"));
    ASSERT_TRUE(WaitFor([&] { return AskPipe(pipes, "line") != "-1\n"; }, 40s));
    std::string out3;
    auto during = Start({ "-P", "Lathe", "Samples/Mickey.nc" });
    const int status3 = Finish(during, out3);
    ASSERT_TRUE(WIFEXITED(status3)) << out3;
    EXPECT_EQ(WEXITSTATUS(status3), 1) << out3;
    EXPECT_NE(out3.find("did not open " + (dir / "Samples" / "Mickey.nc").string()), std::string::npos) << out3;
    EXPECT_NE(out3.find("running"), std::string::npos) << out3;
    EXPECT_EQ(AskPipe(pipes, "linecount"), "2\n") << "the running program was replaced";
    if (std::system("command -v xdotool > /dev/null 2>&1") == 0)
    {
        EXPECT_TRUE(WaitFor([] { return std::system("xdotool search --name 'File not opened' > /dev/null 2>&1") == 0; },
                            5s)) << "the window does not say that the file was not opened";
    }
    if (const char* shot = std::getenv("VT_SHOT_DIR"))
        std::system(("import -window root " + std::string(shot) + "/not_opened.png").c_str());

    SendPipe(pipes, "estop");
    ::kill(first.pid, SIGINT);
    std::string out1;
    const int status1 = Finish(first, out1);
    guard.pid = -1;
    ASSERT_TRUE(WIFEXITED(status1)) << out1;
    EXPECT_EQ(WEXITSTATUS(status1), 0);
}
}

// FIFOs where the application expects files: a language file, a machine model
// the model list names, a table and a panel file of the profile. Opening one for reading
// waits for a writer that never comes; the start must neither wait for it nor
// leave the render thread waiting, so "exit" ends the program.
TEST_F(Install, FifosWhereFilesAreExpectedAreSkippedAndNamedInTheLog)
{
    const fs::path folder = dir / "Profiles" / "Default";
    fs::create_directories(folder / "3dObj");
    ASSERT_EQ(::mkfifo((dir / "Lang" / "Evil.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "3dObj" / "evil.stl").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "ToolTable.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "State1.txt").c_str(), 0600), 0);
    std::ofstream(folder / "3dObj.txt", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Obj3D><count>1</count><file0>evil.stl</file0></Obj3D>\n";
    std::ofstream(folder / "Settings.settings", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n  <cnt>1</cnt>\r\n"
           "  <displayObjects>1</displayObjects>\r\n  <displayPanel3D>1</displayPanel3D>\r\n</Settings>\r\n";

    auto r = Start({});
    std::string out;
    ASSERT_TRUE(WaitFor([&] { return Answering(); }, 30s)) << "the start never got to its pipe";
    // The model list is read by the 3D view's first scene, shortly after.
    EXPECT_TRUE(WaitFor([&] {
        Drain(r, out);
        return out.find("evil.stl: a FIFO, not a regular file") != std::string::npos;
    })) << out;
    EXPECT_NE(out.find((dir / "Lang" / "Evil.txt").string() + ": a FIFO, not a regular file"), std::string::npos) << out;
    EXPECT_NE(out.find((folder / "ToolTable.txt").string() + " is a FIFO, not a regular file"), std::string::npos) << out;
    EXPECT_NE(out.find((folder / "State1.txt").string() + " is not a regular file and was not read"),
              std::string::npos) << out;
    EXPECT_TRUE(MainWindowViewable(r.pid));

    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendPipe(dir, "exit"));
    const int status = Finish(r, out);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // Nothing was written in place of the FIFOs' contents either.
    EXPECT_TRUE(fs::is_fifo(dir / "Lang" / "Evil.txt"));
    EXPECT_TRUE(fs::is_fifo(folder / "3dObj" / "evil.stl"));
}

// A FIFO where the program's log file goes held the engine's thread: stop did
// nothing and the exit was refused. The run ends at that line and says why;
// stop and exit work as ever.
TEST_F(Install, AFifoAsTheProgramsLogFileHoldsNeitherTheStopNorTheExit)
{
    const fs::path logs = dir / "Profiles" / "Default" / "Logs";
    fs::create_directories(logs);
    ASSERT_EQ(::mkfifo((logs / "f.txt").c_str(), 0600), 0);
    auto r = Start({});
    EndOnFailure guard { r.pid };
    std::string out;
    ASSERT_TRUE(WaitFor([&] { return Answering(); }, 30s)) << "the start never got to its pipe";
    ASSERT_TRUE(SendPipe(dir, "gcode G1 X5 F600|(logopen,f.txt)|(log,x)|G1 X0|M30"));
    ASSERT_TRUE(WaitFor([&] { return AskPipe(dir, "linecount") == "5\n"; }, 40s)) << AskPipe(dir, "linecount");
    const std::string said = (logs / "f.txt").string() + " cannot be opened: a FIFO, not a regular file";
    // Sent again until taken: the start is off while the preview is built.
    EXPECT_TRUE(WaitFor([&] {
        SendPipe(dir, "start");
        for (int i = 0; i < 20 && out.find(said) == std::string::npos; ++i)
        {
            std::this_thread::sleep_for(100ms);
            Drain(r, out);
        }
        return out.find(said) != std::string::npos;
    }, 30s)) << out;
    EXPECT_NE(out.find("Line 2: the file " + said), std::string::npos) << out;

    ASSERT_TRUE(SendPipe(dir, "stop"));
    // The error's box is closed as a user closes it; the exit waits for no box.
    EXPECT_TRUE(WaitFor([&] {
        std::system("xdotool key Return > /dev/null 2>&1");
        Drain(r, out);
        return AskPipe(dir, "isestop") == "0\n" && std::system("xdotool search --name '^Error$' > /dev/null 2>&1") != 0;
    }, 10s)) << "the error's box did not close";
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendPipe(dir, "exit"));
    ExpectNormalEnd(r, guard, out);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    EXPECT_TRUE(fs::is_fifo(logs / "f.txt"));
}

// A FIFO given as the settings file on the command line held the start in
// its copy: no window, no pipe. A valid settings file padded to 600 MB was
// read whole. Neither is read; the start goes on and the log names it with
// the reason.
TEST_F(Install, ASettingsFileOnTheCommandLineThatIsNoSettingsIsNotReadAndDoesNotHoldTheStart)
{
    const fs::path shop = dir / "shop";
    fs::create_directories(shop);
    ASSERT_EQ(::mkfifo((shop / "x.settings").c_str(), 0600), 0);
    {
        std::ofstream(shop / "padded.settings") << "<Settings><description>Padded</description></Settings>\n";
    }
    ASSERT_EQ(::truncate((shop / "padded.settings").c_str(), 600LL * 1024 * 1024), 0);
    // One byte over: rounded sizes alone read alike on both sides.
    {
        std::ofstream(shop / "edge.settings") << "<Settings><description>Padded</description></Settings>\n";
    }
    ASSERT_EQ(::truncate((shop / "edge.settings").c_str(), 16LL * 1024 * 1024 + 1), 0);
    struct Case { const char* name; std::string said; };
    const Case cases[] = {
        { "x.settings", "a FIFO, not a regular file" },
        { "edge.settings", "it is 16,777,217 bytes (16.0 MB), more than the 16,777,216 bytes (16.0 MB) a settings file may hold" },
        { "padded.settings", "it is 629,145,600 bytes (600.0 MB), more than the 16,777,216 bytes (16.0 MB) a settings file may hold" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "Profiles" / "shop");
        auto r = Start({ (shop / c.name).string() });
        EndOnFailure guard { r.pid };
        std::string out;
        ASSERT_TRUE(WaitFor([&] { return Answering(); }, 30s)) << "the start never got to its pipe";
        EXPECT_TRUE(WaitFor([&] { return MainWindowViewable(r.pid); }, 10s));
        Drain(r, out);
        EXPECT_NE(out.find((shop / c.name).string() + " was not taken over: " + c.said), std::string::npos) << out;
        EXPECT_TRUE(fs::exists(dir / "Profiles" / "shop" / "Settings.settings"));
        EXPECT_EQ(ReadFile(dir / "Profiles" / "shop" / "Settings.settings").find("Padded"), std::string::npos);

        // The start-up alert that says so holds the pipe's "exit": quit as the desktop does.
        ::kill(r.pid, SIGINT);
        ExpectNormalEnd(r, guard, out);
    }
    EXPECT_TRUE(fs::is_fifo(shop / "x.settings"));
    EXPECT_EQ(fs::file_size(shop / "padded.settings"), 600ULL * 1024 * 1024);
}

// A second start naming a file the running instance cannot open, because it
// is not there or is a FIFO, fails and says why; the running window's log
// names the file. Nothing is opened.
TEST_F(Install, ASecondStartNamingNoFileItCanOpenFails)
{
    const fs::path pipes = dir / "pipes";
    fs::create_directories(pipes);
    ::setenv("VANTRELLO_PIPE_FOLDER", pipes.c_str(), 1);
    ASSERT_EQ(::mkfifo((dir / "part.nc").c_str(), 0600), 0);
    auto first = Start({});
    EndOnFailure guard { first.pid };
    ASSERT_TRUE(WaitFor([&] { return AskPipe(pipes, "linecount") == "0\n"; }, 30s));

    struct Case { std::string argument, said, logged; };
    const Case cases[] = {
        { "missing.nc", "did not open missing.nc: there is no such file",
          "Not opened: missing.nc (handed over by a start of the program): there is no such file." },
        { (dir / "gone" / "missing.nc").string(), "did not open " + (dir / "gone" / "missing.nc").string() + ": there is no such file",
          "Not opened: " + (dir / "gone" / "missing.nc").string() },
        { "part.nc", "did not open " + (dir / "part.nc").string() + ": it is a FIFO, not a regular file",
          "Not opened: " + (dir / "part.nc").string() + " (handed over by a start of the program): it is a FIFO" },
    };
    std::string out1;
    for (const Case& c : cases)
    {
        std::string out;
        auto second = Start({ c.argument });
        const int status = Finish(second, out);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.argument << ": " << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_TRUE(WaitFor([&] {
            Drain(first, out1);
            return out1.find(c.logged) != std::string::npos;
        }, 5s)) << out1;
    }
    EXPECT_EQ(AskPipe(pipes, "linecount"), "0\n");
    EXPECT_TRUE(fs::is_fifo(dir / "part.nc"));

    ::kill(first.pid, SIGINT);
    ExpectNormalEnd(first, guard, out1);
}

// A second start naming a settings file hands it to the running instance,
// which loads it as File > Open does (its profile's own file stays as it was)
// and the second start says so; a file it cannot load (not there, a FIFO,
// or in a profile protected by a password, which no start can give) is
// refused with the reason in the running window's log, and the second start
// says why and fails.
TEST_F(Install, ASecondStartNamingASettingsFileHasItLoadedOrSaysWhyNot)
{
    const fs::path pipes = dir / "pipes";
    fs::create_directories(pipes);
    ::setenv("VANTRELLO_PIPE_FOLDER", pipes.c_str(), 1);
    ASSERT_EQ(::mkfifo((dir / "fifo.settings").c_str(), 0600), 0);
    std::ofstream(dir / "other.settings") << "<Settings><motionLimitPos0>4321</motionLimitPos0></Settings>\n";
    const std::string other = (dir / "other.settings").string();
    // Valid, padded to 600 MB: it was read whole, and the window held.
    {
        std::ofstream(dir / "padded.settings") << "<Settings><motionLimitPos0>4321</motionLimitPos0></Settings>\n";
    }
    ASSERT_EQ(::truncate((dir / "padded.settings").c_str(), 600LL * 1024 * 1024), 0);
    const std::string padded = (dir / "padded.settings").string();
    const std::string tooLarge = "it is 629,145,600 bytes (600.0 MB), more than the 16,777,216 bytes (16.0 MB) a settings file may hold";
    fs::create_directories(dir / "Profiles" / "Locked");
    std::ofstream(dir / "Profiles" / "Locked" / "Settings.settings", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n  <password>chips</password>\r\n</Settings>\r\n";

    struct Case { std::string argument; int status; std::string said, logged; };
    const std::vector<Case> open = {
        { "other.settings", 0, "it loaded the settings from " + other, "Settings loaded from " + other },
        { "missing.settings", 1, "did not open " + (dir / "missing.settings").string() + ": there is no such file",
          "Not opened: " + (dir / "missing.settings").string()
              + " (handed over by a start of the program): there is no such file." },
        { "fifo.settings", 1, "did not open " + (dir / "fifo.settings").string() + ": it is a FIFO, not a regular file",
          "Not opened: " + (dir / "fifo.settings").string()
              + " (handed over by a start of the program): it is a FIFO, not a regular file." },
        { "padded.settings", 1, "did not load the settings from " + padded + ": " + tooLarge,
          "Settings not loaded from " + padded + ": " + tooLarge + "; the settings in force are kept." },
        // After the refusal the next file loads.
        { "other.settings", 0, "it loaded the settings from " + other, "Settings loaded from " + other },
    };
    const std::string locked = "the settings are protected by a password, which a command from the pipe cannot give";
    const std::vector<Case> protectedProfile = {
        { "other.settings", 1, "did not load the settings from " + other + ": " + locked,
          "Settings not loaded from " + other + ": " + locked + "." },
    };
    struct Profile { const char* name; const std::vector<Case>* cases; };
    for (const Profile& profile : { Profile { "Default", &open }, Profile { "Locked", &protectedProfile } })
    {
        SCOPED_TRACE(profile.name);
        auto first = Start({ "-P", profile.name });
        EndOnFailure guard { first.pid };
        ASSERT_TRUE(WaitFor([&] { return AskPipe(pipes, "linecount") == "0\n"; }, 30s));
        const fs::path own = dir / "Profiles" / profile.name / "Settings.settings";
        const std::string before = ReadFile(own);
        std::string out1;
        for (const Case& c : *profile.cases)
        {
            SCOPED_TRACE(c.argument);
            std::string out;
            auto second = Start({ c.argument });
            const int status = Finish(second, out);
            ASSERT_TRUE(WIFEXITED(status)) << out;
            EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
            EXPECT_TRUE(WaitFor([&] {
                Drain(first, out1);
                return out1.find(c.logged) != std::string::npos;
            }, 5s)) << out1;
        }
        EXPECT_EQ(ReadFile(own), before) << "the profile's own settings file was written";
        EXPECT_TRUE(fs::is_fifo(dir / "fifo.settings"));
        // The instance still answers: nothing waited on the FIFO.
        EXPECT_EQ(AskPipe(pipes, "linecount"), "0\n");
        ::kill(first.pid, SIGINT);
        ExpectNormalEnd(first, guard, out1);
    }
}

// A profile whose controller is the maker's on the network at 127.0.0.1:`port`.
void WriteNetworkControllerProfile(const fs::path& folder, int port)
{
    fs::create_directories(folder);
    std::ofstream(folder / "Settings.settings", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n  <cnt>1</cnt>\r\n"
           "  <connectionPrimaryDevice>" << SilentPort::networkDevice << "</connectionPrimaryDevice>\r\n"
           "  <connectionPrimarySerial>-1</connectionPrimarySerial>\r\n"
           "  <connectionPrimaryIP>" << (int32_t) SilentPort::loopback << "</connectionPrimaryIP>\r\n"
           "  <connectionPrimaryPort>" << port << "</connectionPrimaryPort>\r\n</Settings>\r\n";
}

const char* const unknownPosition = "X: ---\nY: ---\nZ: ---\nA: ---\nB: ---\nC: ---\nU: ---\nV: ---\nW: ---\n";

// While the controller is searched for, the window is up and takes actions,
// the status line says what it waits for, the pipe's position is the
// window's ("---", no controller reports one) and "exit" ends the program
// without waiting for the search's bound.
TEST_F(Install, AnUnreachableNetworkControllerDoesNotHoldTheWindowOrTheExit)
{
    SilentPort silent;
    ASSERT_GT(silent.port, 0);
    WriteNetworkControllerProfile(dir / "Profiles" / "Default", silent.port);
    const auto started = std::chrono::steady_clock::now();
    auto r = Start({});
    std::string out;
    ASSERT_TRUE(WaitFor([&] { return Answering(); }, 10s)) << "the start waited for the controller";
    EXPECT_TRUE(WaitFor([&] { return MainWindowViewable(r.pid); }, 5s));
    // An action that runs on the message thread is taken while it searches.
    ASSERT_TRUE(SendPipe(dir, "gcode G0 X1|G0 X2"));
    EXPECT_TRUE(WaitFor([&] { return AskPipe(dir, "linecount") == "2\n"; }, 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 12s) << "the window was held";
    Drain(r, out);
    EXPECT_NE(out.find("Connecting to the controller at 127.0.0.1:" + std::to_string(silent.port) + " ..."),
              std::string::npos) << out;
    EXPECT_EQ(AskPipe(dir, "pos"), unknownPosition);
    EXPECT_EQ(AskPipe(dir, "posmachinex"), "---\n");

    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendPipe(dir, "exit"));
    const int status = Finish(r, out);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s) << "the exit waited for the controller";
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

// When the search gives up, the window says so and goes on without a
// controller; the pipe still answers what the window shows.
TEST_F(Install, AnUnreachableNetworkControllerIsNamedWhenTheSearchGivesUp)
{
    SilentPort silent;
    ASSERT_GT(silent.port, 0);
    WriteNetworkControllerProfile(dir / "Profiles" / "Default", silent.port);
    auto r = Start({});
    std::string out;
    ASSERT_TRUE(WaitFor([&] { return Answering(); }, 10s));
    const std::string gaveUp = "The controller at 127.0.0.1:" + std::to_string(silent.port) + " does not answer";
    EXPECT_TRUE(WaitFor([&] {
        Drain(r, out);
        return out.find(gaveUp) != std::string::npos;
    }, 40s)) << out;
    EXPECT_EQ(AskPipe(dir, "pos"), unknownPosition);
    EXPECT_EQ(AskPipe(dir, "isestop"), "0\n");
    ASSERT_TRUE(SendPipe(dir, "exit"));
    const int status = Finish(r, out);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}
