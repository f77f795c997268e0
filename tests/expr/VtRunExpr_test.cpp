// Runs the developers' runner on a few texts and checks its exact output and exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
    // VT_BIN_DIR must be supplied by the build as a string. The path may hold spaces, so RunExpr
    // quotes it like any argument.
    const std::string VtRun = std::string(VT_BIN_DIR) + "/vtrun";

    // Single quotes stop the shell from acting on characters the cases use, such as $, ;, &, * and
    // parentheses. A quote inside the argument closes the string, adds an escaped quote and opens
    // it again: a'b becomes 'a'\''b'.
    std::string Quote(const std::string& arg)
    {
        std::string quoted = "'";
        for (char c : arg)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    struct RunResult
    {
        std::string output;
        int exitCode = -1;
    };

    RunResult RunExpr(std::initializer_list<std::string> args)
    {
        std::string command = Quote(VtRun) + " expr";
        for (const std::string& a : args)
            command += " " + Quote(a);
        // Only standard output is compared; whatever the runner writes to standard error is
        // dropped here.
        command += " 2>/dev/null";
        RunResult run;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return run;
        char buffer[256];
        std::size_t n = 0;
        // Reads to end of file before pclose, so a runner with much output is not cut off. The
        // buffer has no terminating zero, hence the append with a length.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.output.append(buffer, n);
        const int status = pclose(pipe);
        // A runner ended by a signal has no exit status and gives -1, as a failed popen does; no
        // case expects that value.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    struct Case
    {
        // The list does not own its strings. They live as long as the array that is
        // brace-initialised in the test, so don't build a Case in a helper and return it.
        std::initializer_list<std::string> args;
        const char* output;
        int exitCode;
    };

    TEST(VtRunExpr, PrintsResultShownVariablesAndErrors)
    {
        // popen would still succeed without the binary, because it starts the shell, and every
        // case would then fail.
        if (access(VtRun.c_str(), X_OK) != 0)
            GTEST_SKIP() << VtRun << " is not built";
        // The result comes first, then the shown variables in the order asked for, wherever --show
        // stands. With x=2, y becomes 2^10 = 1024 and the last expression gives 1024 / 4 = 256.
        // Error positions count from 0: the $ in "3 $ 4" is at 2, and -1 stands where no position
        // is reported. Exit code 1 goes with a reported error, 2 with arguments the runner
        // refuses.
        const Case cases[] = {
            {{"1 + 2 * 3"}, "7\n", 0},
            {{"0.1 + 0.2"}, "0.30000000000000004\n", 0},
            {{"-2^2"}, "-4\n", 0},
            {{"--var", "x=2", "--show", "x", "--show", "y", "y = x ^ 10; y / 4"}, "256\nx=2\ny=1024\n", 0},
            {{"rand(&s)", "--show", "s"}, "0.0011597033600878933\ns=2531011\n", 0},
            {{"--show", "x", "--show", "y", "pol2rect(2, 0, &x, &y)"}, "2\nx=2\ny=0\n", 0},
            {{"3 $ 4"}, "error code=11 start=2 end=2 value=\"\"\n", 1},
            {{"x;;y"}, "error code=15 start=2 end=2 value=\"\"\n", 1},
            {{"max(1)"}, "error code=12 start=3 end=5 value=\"max\"\n", 1},
            {{"10^400"}, "error code=5 start=-1 end=-1 value=\"^\"\n", 1},
            {{"SIN(0)"}, "error code=2 start=0 end=2 value=\"SIN\"\n", 1},
            {{"sqrt(-1)"}, "error code=5 start=-1 end=-1 value=\"sqrt\"\n", 1},
            {{"PI = 3"}, "error code=13 start=0 end=3 value=\"PI\"\n", 1},
            {{"feedrate * 2"}, "error code=2 start=0 end=7 value=\"feedrate\"\n", 1},
            {{"--show", "nope", "1"}, "1\nerror code=2 start=-1 end=-1 value=\"nope\"\n", 1},
            {{}, "", 2},
            {{"1", "2"}, "", 2},
            {{"--var", "x", "1"}, "", 2},
            {{"--var", "x=1mm", "1"}, "", 2},
            {{"--show"}, "", 2},
        };
        for (const Case& c : cases)
        {
            const RunResult run = RunExpr(c.args);
            std::string shown;
            for (const std::string& a : c.args)
                shown += " [" + a + "]";
            EXPECT_EQ(run.output, c.output) << shown;
            EXPECT_EQ(run.exitCode, c.exitCode) << shown;
        }
    }
}
