// The exported query functions, seen by a host that loads the library itself.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The standard output of a shell command.
std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Runs in a child process; returns a code naming the first check that failed.
int LoadStartAndQuery(const fs::path& dir)
{
    ::chdir(dir.c_str());
    ::setenv("VANTRELLO_PIPE_FOLDER", dir.c_str(), 1);   // apart from any other instance
    void* lib = ::dlopen((dir / "libvantrello.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return 10;
    using StartFn = int (*)(int, const char* const*);
    using IntFn = int (*)();
    using PtrFn = void* (*)();
    auto start = (StartFn) ::dlsym(lib, "StartLib");
    auto running = (IntFn) ::dlsym(lib, "GetIsRunning");
    auto ready = (IntFn) ::dlsym(lib, "GetIsReady");
    auto settings = (PtrFn) ::dlsym(lib, "GetSettings");
    if (! start || ! running || ! ready || ! settings) return 11;
    if (::dlsym(lib, "_ZN4juce6StringC1Ev") != nullptr) return 12;   // framework symbols stay hidden

    void* before = settings();
    if (before == nullptr || running() != 0 || ready() != 0) return 13;

    std::atomic<int> sawRunning { 0 }, sawReady { 0 };
    std::thread watcher([&] {
        for (int i = 0; i < 400 && ! sawReady; ++i)
        {
            if (running()) sawRunning = 1;
            if (ready()) sawReady = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (settings() != before) sawReady = -1;
        ::kill(::getpid(), SIGINT);   // a user's quit
    });
    const char* argv[] = { "vantrello", "-P", "Exports", nullptr };
    int result = start(3, argv);
    watcher.join();
    if (sawRunning != 1) return 14;
    if (sawReady != 1) return 15;
    if (result != 0) return 16;
    if (running() != 0 || ready() != 0) return 17;
    if (settings() != before) return 18;
    if (*(int*) ((char*) before) != 0) return 19;   // loadedFromOtherFile stays 0
    return 0;
}
}

TEST(Exports, QueriesAnswerBeforeDuringAndAfterStartLib)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
    fs::path dir = fs::temp_directory_path() / ("vt_exports_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path app(VT_APP_DIR);
    fs::copy_file(app / "vantrello", dir / "vantrello");
    fs::copy_file(app / "libvantrello.so", dir / "libvantrello.so");

    pid_t pid = ::fork();
    if (pid == 0) ::_exit(LoadStartAndQuery(dir));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check code (see LoadStartAndQuery)";
    // Profiles sit beside the program that loaded the library, here this test program.
    auto profile = fs::read_symlink("/proc/self/exe").parent_path() / "Profiles" / "Exports";
    EXPECT_TRUE(fs::exists(profile / "Settings.settings"));
    fs::remove_all(profile);
    fs::remove_all(dir);
}

// The library's dynamic symbol table holds the exported C functions and nothing
// of the framework or the C++ runtime; the host names the platform libraries
// and finds the library beside itself only.
TEST(Exports, OnlyTheExportedFunctionsAreVisible)
{
    fs::path app(VT_APP_DIR);
    auto symbols = Output("nm -D --defined-only '" + (app / "libvantrello.so").string() + "'");
    ASSERT_FALSE(symbols.empty()) << "nm gave nothing";
    // The C functions, and the members, vtables and type information of the
    // motion classes an interpolator plug-in builds on.
    const std::regex allowed("StartLib|GetIsRunning|GetIsReady|GetSettings|(eng|kinematics|machine|cmd)_[A-Za-z0-9_]+"
                             "|_Z(N|NK|TV|TI|TS)(9MotionCmd4Data|12MotionInterp|19MotionInterpTrivial"
                             "|15Interpolator_v1|5Blend|8Backlash|15MotionInterpKin|15Interpolator_v2|17MotorInterpolator"
                             "|14KinematicsBase|18KinematicsBaseComp|14KinematicsItem)[A-Za-z0-9_]*"
                             "|_Z25KinematicsInstanceReplaceP14KinematicsBase");
    int count = 0;
    std::istringstream lines(symbols);
    for (std::string line; std::getline(lines, line);)
    {
        auto name = line.substr(line.find_last_of(' ') + 1);
        EXPECT_TRUE(std::regex_match(name, allowed)) << "exported: " << line;
        ++count;
    }
    EXPECT_GE(count, 4);
    EXPECT_NE(symbols.find(" T StartLib\n"), std::string::npos);
    for (auto name : { "machine_Update", "machine_GetControllerType", "machine_GetControllerSerial",
                       "machine_GetControllerVersion", "machine_IsControllerBufferAvailable",
                       "machine_IsControllerBufferEmpty" })
        EXPECT_NE(symbols.find(std::string(" T ") + name + "\n"), std::string::npos) << name;

    auto dynamic = Output("readelf -d '" + (app / "vantrello").string() + "'");
    for (auto lib : { "libvantrello.so", "libX11.so", "libGL.so", "libfreetype.so", "libudev.so" })
        EXPECT_NE(dynamic.find(std::string("[") + lib), std::string::npos) << lib << " not linked:\n" << dynamic;
    EXPECT_NE(dynamic.find("rpath: [$ORIGIN]"), std::string::npos) << dynamic;
}

// Every motion-engine and kinematics function of the plug-in interface is in
// the dynamic symbol table under its C name.
TEST(Exports, EngineAndKinematicsFunctionsAreExported)
{
    fs::path app(VT_APP_DIR);
    const auto symbols = Output("nm -D --defined-only '" + (app / "libvantrello.so").string() + "'");
    for (const char* name : {
             "eng_GetInterpolatorOutputCB", "eng_RegisterInterpolator", "eng_GetBufferSize", "eng_GetBufferFull",
             "eng_GetBufferFree", "eng_GetBufferUnread", "eng_GetWriteIdx", "eng_GetFreeIdx", "eng_GetReadIdx",
             "eng_Read", "eng_Peek", "eng_SetReadIdx", "eng_Free", "eng_FreeUnread", "eng_GetJogDir",
             "eng_GetSpindleRPM", "eng_SpindleReverse", "eng_SpindleStop", "eng_GetCtrlAbort", "eng_SetCtrlAbort",
             "eng_GetCtrl", "eng_SetCtrlPauseBegin", "eng_SetCtrlPause", "eng_SetCtrlPauseEnd", "eng_SetCtrlPauseNone",
             "eng_SetCtrlStopSoftBegin", "eng_SetCtrlStopSoft", "eng_SetCtrlStopSoftNone", "eng_SetCtrlStopHardBegin",
             "eng_SetCtrlStopHard", "eng_SetCtrlStopHardNone", "kinematics_GetName", "kinematics_GetIdx",
             "kinematics_Forward", "kinematics_Inverse", "kinematics_Limits" })
        EXPECT_NE(symbols.find(std::string(" T ") + name + "\n"), std::string::npos) << name;
}

// The motion classes of the plug-in interface are exported whole: a plug-in
// derives from MotionInterp, drives Interpolator_v1 and builds records, or
// derives a kinematics and registers it.
TEST(Exports, MotionClassesOfThePlugInInterfaceAreExported)
{
    fs::path app(VT_APP_DIR);
    const auto symbols = Output("nm -D --defined-only '" + (app / "libvantrello.so").string() + "'");
    for (const char* name : {
             "_ZN9MotionCmd4DataC1Ev",               // MotionCmd::Data::Data()
             "_ZN9MotionCmd4DataC1ERKS0_",           // its copy, which copies the extra records
             "_ZTI12MotionInterp",                   // typeinfo for MotionInterp
             "_ZTV19MotionInterpTrivial",            // vtable for MotionInterpTrivial
             "_ZN15Interpolator_v111SwitchStateEv",  // Interpolator_v1::SwitchState()
             "_ZN15Interpolator_v14InitEPFbiPN9MotionCmd4DataEPdbE",
             "_ZN5Blend10DeltaAngleEdd",              // Blend::DeltaAngle(double, double)
             "_ZN8Backlash11CheckLimitsEPN9MotionCmd4DataE",
             "_ZN15Interpolator_v211SwitchStateEv",  // the motor-space planner, which nothing inside calls
             "_ZN15MotionInterpKin11SwitchStateEv",  // and its adapter, which nothing inside creates
             "_ZN17MotorInterpolator10CloseTraceEv",
             // the kinematics classes a kinematics plug-in derives from and registers with
             "_ZTI14KinematicsBase", "_ZN14KinematicsBase7GetCompEv", "_ZTV18KinematicsBaseComp",
             "_ZTV14KinematicsItem", "_ZN14KinematicsItem10FindByNameERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
             "_Z25KinematicsInstanceReplaceP14KinematicsBase" })
        EXPECT_NE(symbols.find(std::string(" ") + name + "\n"), std::string::npos) << name;
}
