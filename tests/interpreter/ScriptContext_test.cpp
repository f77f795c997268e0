// The script context: collecting and running scripts, the G-code lines they
// add, errors, and the failures that must never end the process (engine fatal
// errors) or hang the interpreter for ever (a script that never returns).
#include "ScriptTestSupport.h"
#include "SignalStopTest.h"
#include "interpreter/script/ScriptContext.h"
#include <duktape.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using Interpreter::InterpCls;
using ScriptTest::ProgramRun;

namespace
{
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
}

TEST(ScriptContext, AddedLinesRunBeforeTheNextProgramLine)
{
    ProgramRun run({ "!GCode.Add('G0 X10')", "G0 X20", "M2" });
    ASSERT_EQ(run.rc, -1) << run.Message();
    ASSERT_EQ(run.moveEnds.size(), 2u);
    EXPECT_DOUBLE_EQ(run.moveEnds[0].X(), 10.0);
    EXPECT_DOUBLE_EQ(run.moveEnds[1].X(), 20.0);
}

TEST(ScriptContext, ClearDropsWhatTheBlockAddedSoFar)
{
    ProgramRun run({ "!{", "GCode.Add('G0 X10');", "GCode.Clear();", "GCode.Add('G0 X5');", "!}", "M2" });
    ASSERT_EQ(run.rc, -1) << run.Message();
    ASSERT_EQ(run.moveEnds.size(), 1u);
    EXPECT_DOUBLE_EQ(run.moveEnds[0].X(), 5.0);
}

TEST(ScriptContext, DefinitionsLastForOneRunOnly)
{
    ProgramRun first({ "!var k = 4", "!GCode.Add('G0 X' + k)", "M2" });
    ASSERT_EQ(first.rc, -1) << first.Message();
    ASSERT_EQ(first.moveEnds.size(), 1u);
    EXPECT_DOUBLE_EQ(first.moveEnds[0].X(), 4.0);

    // The next run (Init) starts from a fresh heap.
    const char* line = "!GCode.Add('G0 X' + k)";
    Interpreter::LineListCls program;
    program.AddLine(static_cast<int>(std::strlen(line)), line);
    program.BuildIndex();
    first.interp->Init(&program, nullptr, nullptr);
    first.interp->setup.scriptsEnabled = true;
    EXPECT_NE(Interpreter::RunProgram(*first.interp), -1);
    EXPECT_TRUE(StartsWith(first.interp->error.message, "Script error: ReferenceError")) << first.interp->error.message;
}

TEST(ScriptContext, ScriptErrorsFailTheLineWithTheEngineMessage)
{
    struct Case { const char* line; const char* message; };
    const Case cases[] = {
        { "!var = ;", "Script error: SyntaxError: " },
        { "!throw new Error('boom')", "Script error: Error: boom" },
        { "!throw 5", "Script error: 5" },
        { "!NoSuchFunction()", "Script error: ReferenceError: " },
        { "!GCode.Add('G0 X' + 'x'.repeat(600))", "Script error: RangeError: Line is too long" },
    };
    for (const Case& c : cases)
    {
        ProgramRun run({ c.line, "G0 X1", "M2" });
        EXPECT_EQ(run.rc, 1) << c.line;
        EXPECT_TRUE(StartsWith(run.Message(), c.message)) << c.line << " -> " << run.Message();
        EXPECT_TRUE(run.moveEnds.empty()) << c.line;
    }
}

TEST(ScriptContext, ScriptsOffSkipTheScriptAndItsOutput)
{
    ProgramRun run({ "!GCode.Add('G0 X10'); throw 1", "G0 X20", "M2" }, false);
    ASSERT_EQ(run.rc, -1) << run.Message();
    ASSERT_EQ(run.moveEnds.size(), 1u);
    EXPECT_DOUBLE_EQ(run.moveEnds[0].X(), 20.0);
}

TEST(ScriptContext, OutputIsTakenLineByLineThenEmptied)
{
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    ASSERT_EQ(ScriptTest::Run(c, "GCode.Add('G0 X1'); GCode.Add('G1 X2\\nG1 X3')"), "");
    EXPECT_TRUE(c.HasRun());
    ASSERT_EQ(c.GetOutput().GetLineCount(), 3);
    EXPECT_EQ(c.TakeOutputLine(), "G0 X1");
    EXPECT_EQ(c.GetOutputPos(), 1);
    EXPECT_EQ(c.TakeOutputLine(), "G1 X2");
    EXPECT_EQ(c.TakeOutputLine(), "G1 X3");
    EXPECT_FALSE(c.HasOutput());
    EXPECT_EQ(c.GetOutputPos(), 0);
    EXPECT_EQ(c.GetOutput().GetLineCount(), 0);
    char buffer[8];
    EXPECT_EQ(c.TakeOutputLine(buffer, sizeof(buffer)), -1);
}

TEST(ScriptContext, AFailedRunKeepsNoOutputAndClearsTheRunMark)
{
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    ASSERT_EQ(ScriptTest::Run(c, "1"), "");
    EXPECT_TRUE(c.HasRun());
    EXPECT_EQ(ScriptTest::Run(c, "GCode.Add('G0 X1'); null.x"), "TypeError: cannot read property 'x' of null");
    EXPECT_FALSE(c.HasRun());
    EXPECT_FALSE(c.HasOutput());
}

TEST(ScriptContext, ASourceLargerThanOneBlockIsRefused)
{
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    const std::string line = "// " + std::string(500, 'x');
    for (int i = 0; i < 600; ++i) c.AddSourceLine(line.data(), static_cast<int>(line.size()));
    EXPECT_FALSE(c.FinishAndRun());
    EXPECT_STREQ(c.GetErrorText(), "Block too large");
    EXPECT_EQ(c.GetSource().GetLineCount(), 0);
    // The context stays usable.
    EXPECT_EQ(ScriptTest::Run(c, "SetParam(2, 3)"), "");
    EXPECT_EQ(interp->state.params[2], 3.0);
}

TEST(ScriptContext, CodePageTextInAScriptRuns)
{
    // An accented letter as the program store holds it (Windows-1252 0xE9):
    // the engine only reads UTF-8, so it is converted before the run.
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    EXPECT_EQ(ScriptTest::Run(c, "var s = 'caf\xE9'; // r\xE9sum\xE9\nSetParam(3, s.length)"), "");
    EXPECT_EQ(interp->state.params[3], 4.0);
    // What a script adds comes back in the program's code page.
    EXPECT_EQ(ScriptTest::Run(c, "GCode.Add('(caf\xC3\xA9)')"), "");
    EXPECT_EQ(c.TakeOutputLine(), "(caf\xE9)");
}

// An engine fatal error would end the process; here it fails the script, the
// heap is replaced (its definitions are gone), and the next script runs.
TEST(ScriptContext, AFatalEngineErrorFailsTheScriptAndResetsTheContext)
{
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    duk_context* ctx = c.GetHeap();
    ASSERT_NE(ctx, nullptr);
    duk_push_c_function(ctx, [](duk_context* x) -> duk_ret_t { duk_fatal(x, "test fatal"); return 0; }, 0);
    duk_put_global_string(ctx, "Boom");
    ASSERT_EQ(ScriptTest::Run(c, "var kept = 1; SetParam(1, 1)"), "");

    EXPECT_EQ(ScriptTest::Run(c, "GCode.Add('G0 X1'); SetParam(1, 2); Boom(); SetParam(1, 3)"),
              "Fatal script engine error: test fatal");
    EXPECT_EQ(interp->state.params[1], 2.0);
    EXPECT_FALSE(c.HasRun());
    EXPECT_FALSE(c.HasOutput());

    EXPECT_EQ(ScriptTest::Run(c, "SetParam(1, typeof kept == 'undefined' && typeof Boom == 'undefined' ? 7 : 8)"),
              "");
    EXPECT_EQ(interp->state.params[1], 7.0);
}

TEST(ScriptContext, AFatalErrorInsideANestedEvaluationStillReturns)
{
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    duk_context* ctx = c.GetHeap();
    duk_push_c_function(ctx, [](duk_context* x) -> duk_ret_t { duk_fatal(x, "deep"); return 0; }, 0);
    duk_put_global_string(ctx, "Boom");
    EXPECT_EQ(ScriptTest::Run(c, "try { [1, 2].map(function () { eval('Boom()'); }); } catch (e) {}"),
              "Fatal script engine error: deep");
    EXPECT_EQ(ScriptTest::Run(c, "SetParam(1, 9)"), "");
    EXPECT_EQ(interp->state.params[1], 9.0);
}

// A script that never returns ends when another thread asks it to stop, with
// its line failing; the next run (after Reset) works again. A machine stop
// asks without waiting for the script to end.
TEST(ScriptContext, AStopRequestEndsARunawayScript)
{
    SKIP_WITHOUT_SIGNAL_STOPS();
    const char* loops[] = {
        "while (true) {}",
        "for (;;) { try { Sin(1); } catch (e) {} }",
        "var s = ''; for (;;) { s = s + 'x'; if (s.length > 1000) s = ''; }",
        "for (;;) { Date.now(); }",
        "function f() { try { for (;;) {} } finally { f(); } } f();",
        "for (;;) { GCode.Add('G1 X1'); }",
    };
    for (const bool wait : { true, false })
        for (const char* loop : loops)
        {
            auto interp = InterpTest::MakeInterp();
            ScriptContext& c = interp->script;
            std::atomic<bool> finished{ false };
            std::string error;
            std::thread runner([&] {
                error = ScriptTest::Run(c, loop);
                finished = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_FALSE(finished.load()) << loop;
            const auto asked = std::chrono::steady_clock::now();
            if (wait) c.RequestStop();
            else c.RequestStopNoWait();
            runner.join();
            EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1)) << loop;
            EXPECT_EQ(error, "Script was stopped") << loop;
            EXPECT_FALSE(c.HasOutput()) << loop;
            EXPECT_TRUE(c.StopRequested());
            EXPECT_EQ(ScriptTest::Run(c, "SetParam(1, 1)"), "Script was stopped") << "stays stopped until Reset";
            c.Reset();
            EXPECT_EQ(ScriptTest::Run(c, "SetParam(1, 5)"), "") << loop;
            EXPECT_EQ(interp->state.params[1], 5.0);
        }
}

// The lines a script adds count against its memory cap with its heap: a
// script that adds without end fails there instead of taking the machine's
// memory, and keeps none of them.
TEST(ScriptContext, AScriptThatAddsLinesWithoutEndFailsAtTheMemoryCap)
{
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    const std::string line(400, 'X');
    const std::string error = ScriptTest::Run(c, "var n = 0; for (;;) { GCode.Add('G1 (" + line + ")'); ++n; }");
    EXPECT_EQ(error, "RangeError: Script output exceeds the memory limit of 256 MB");
    EXPECT_FALSE(c.HasOutput());
    // The cap is the script's: the next script adds again.
    EXPECT_EQ(ScriptTest::Run(c, "GCode.Add('G1 X1')"), "");
    EXPECT_TRUE(c.HasOutput());
}

TEST(ScriptContext, AWorkerAskedToExitStopsItsScript)
{
    struct Worker : juce::Thread
    {
        ScriptContext* context;
        std::string error;
        explicit Worker(ScriptContext* c) : juce::Thread("script worker"), context(c) {}
        void run() override { error = ScriptTest::Run(*context, "while (true) {}"); }
    };
    auto interp = InterpTest::MakeInterp();
    Worker worker(&interp->script);
    worker.startThread();
    juce::Thread::sleep(30);
    EXPECT_TRUE(worker.isThreadRunning());
    EXPECT_TRUE(worker.stopThread(2000));
    EXPECT_EQ(worker.error, "Script was stopped");
    // Only that thread's script ended: the context runs the next one.
    EXPECT_FALSE(interp->script.StopRequested());
    EXPECT_EQ(ScriptTest::Run(interp->script, "SetParam(1, 2)"), "");
    EXPECT_EQ(interp->state.params[1], 2.0);
}

TEST(ScriptContext, RequestStopWithoutARunningScriptReturnsAtOnce)
{
    auto interp = InterpTest::MakeInterp();
    const auto before = std::chrono::steady_clock::now();
    interp->script.RequestStop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    interp->script.Reset();
    EXPECT_FALSE(interp->script.StopRequested());
}
