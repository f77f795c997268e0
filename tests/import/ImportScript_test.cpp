// The import script: natives, objects, hooks that replace steps, and scripts
// that fail (end the import with their message, engine freed).
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "SignalStopTest.h"
#include "import/ImportScriptEngine.h"
#include "import/ImportInstances.h"
#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

class ImportScript : public TempFolderTest
{
protected:
    GCodeImportWriter w;
    StringLinesSink out;

    void Use(const char* script) { UseIn(w, out, script, w.scriptTimeLimitMs); }
    /// The script in "Scripts.txt", run by the given writer into the given lines.
    void UseIn(GCodeImportWriter& writer, StringLinesSink& lines, const char* script, int limitMs)
    {
        const juce::File f = dir.getChildFile("Scripts.txt");
        ASSERT_TRUE(f.replaceWithText(script));
        writer.scriptFile = f;
        writer.ScriptEnabled = true;
        writer.scriptTimeLimitMs = limitMs;
        writer.SetOutput(&lines);
    }
    /// The run failed, its last line is the message and the engine is freed.
    static void ExpectFailedWith(const GCodeImportWriter& writer, const StringLinesSink& lines, const char* script,
                                 const char* message)
    {
        EXPECT_TRUE(writer.Failed()) << script;
        ASSERT_FALSE(lines.lines.empty());
        EXPECT_EQ(lines.lines.back().rfind(message, 0), 0u) << lines.lines.back();
        EXPECT_EQ(ImportScriptEngine::CurrentWriter(), nullptr);
    }
    /// One path (0,0)-(10,0)-(10,10) in layer "L".
    void OnePath()
    {
        ImportPath* p = w.GetLayer("L")->AddPath();
        p->AddPoint(0, 0, 0);
        p->AddPoint(10, 0, 0);
        p->AddPoint(10, 10, 0);
    }
    Lines Program()
    {
        w.Write();
        w.WriteLayer("L", 0);
        w.End();
        return out.lines;
    }
    static bool Has(const Lines& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }
};

TEST_F(ImportScript, FeedHookReturningTrueDropsFeedMovesOnly)
{
    Use("function onImportMoveFeed() { return true; }");
    OnePath();
    const Lines l = Program();
    EXPECT_FALSE(Has(l, "G01 X10.0 F1000.0"));
    EXPECT_FALSE(Has(l, "G01 Y10.0"));
    EXPECT_TRUE(Has(l, "G00 X0.0 Y0.0"));
    EXPECT_TRUE(Has(l, "G01 Z-3.0 F100.0"));
    EXPECT_TRUE(Has(l, "G00 Z20.0"));
}

TEST_F(ImportScript, SpindleAndCoolantNatives)
{
    Use("function onImportHeader() {\n"
        "  setSpindleOn(12000); setSpindleOn(12000); setSpindleOn(8000);\n"
        "  setMistOn(); setMistFloodOff();\n"
        "  setFloodOn();\n"
        "  addGCodeLine('(' + State.Flood + ' ' + State.getFlood() + ' ' + State.getMist() + ' ' + State.Spindle + ')');\n"
        "  setSpindleOff(); setMistFloodOff();\n"
        "  addGCodeLine(String(Settings) + ' ' + Settings.getFeedSpeed() + ' ' + Settings.AxesXYZ);\n"
        "}");
    w.UseSpindle = false;
    w.Write();
    EXPECT_EQ(Lines(out.lines.begin(), out.lines.begin() + 8),
              (Lines{ "M3 S12000.0", "S8000.0", "M7", "M9", "M8", "(true true false true)", "M5", "M9" }));
    EXPECT_EQ(out.lines[8], "SETTINGS object 1000 true");
}

TEST_F(ImportScript, PositionAndNativeMoveInsideTraverseHook)
{
    Use("function onImportMoveTraverse(x, y) {\n"
        "  Position.Z = 5; Position.setA(1.5); moveTraverse();\n"
        "  addGCodeLine(String(Position)); return true; }");
    w.SetOutput(&out);
    w.Write();
    out.lines.clear();
    AxisVec t;
    t.SetAllNaN();
    t.X() = 3;
    t.Y() = 4;
    t.Z() = 0;
    w.MoveTraverse(t);
    // X and Y changed from unset; Z from the safe height; A from unset.
    EXPECT_EQ(out.lines, (Lines{ "G00 X3.0 Y4.0 Z5.0 A1.5", "X3.000000 Y4.000000 Z5.000000" }));
}

// A script that does not compile fails the import as a hook that throws
// does: the program the user asked for needs the script's output. A missing
// file is no script, and the output is plain.
TEST_F(ImportScript, SyntaxErrorFailsTheImportAndMissingFileGivesPlainOutput)
{
    Use("function onImportHeader( {");
    OnePath();
    const Lines l = Program();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].rfind(";Script error: SyntaxError", 0), 0u) << l[0];
    EXPECT_TRUE(w.Failed());
    EXPECT_TRUE(w.FailureText().startsWith("SyntaxError")) << w.FailureText();

    GCodeImportWriter plain;
    StringLinesSink plainOut;
    plain.SetOutput(&plainOut);
    plain.ScriptEnabled = true;
    plain.scriptFile = dir.getChildFile("none.txt");
    plain.Write();
    EXPECT_EQ(plainOut.lines.front(), "G17");
}

// A hook that fails ends the import: its message is the last line, the
// writer reports the failure and nothing is written after it.
TEST_F(ImportScript, FailingHookEndsTheImport)
{
    struct Case { const char* script; const char* message; int limitMs; };
    const Case cases[] = {
        { "function onImportMoveFeed() { throw new Error('bad move'); }", ";Script error: Error: bad move", 10000 },
        { "function onImportMoveFeed() { moveFeed('fast'); }", ";Script error: TypeError", 10000 },
        { "function onImportMoveDown() { while (true) {} }", ";Script error: Script ran longer than 300 ms", 300 },
        { "function onImportLayerChange() { var a = []; while (true) a.push(new Array(1000)); }", ";Script error: ", 20000 },
    };
    for (const Case& c : cases)
    {
        if (!signalStopsArrive && std::string(c.script).find("while (true) {}") != std::string::npos) continue;
        GCodeImportWriter one;
        StringLinesSink lines;
        ASSERT_NO_FATAL_FAILURE(UseIn(one, lines, c.script, c.limitMs));
        ImportPath* p = one.GetLayer("L")->AddPath();
        p->AddPoint(0, 0, 0);
        p->AddPoint(10, 0, 0);
        one.Write();
        one.WriteLayer("L", 0);
        one.End();
        one.AddLine("%");
        ASSERT_NO_FATAL_FAILURE(ExpectFailedWith(one, lines, c.script, c.message));
    }
}

// Each thread's natives write into its own run's output.
TEST_F(ImportScript, TwoScriptedRunsOnTwoThreadsKeepTheirLines)
{
    const juce::File f = dir.getChildFile("Scripts.txt");
    ASSERT_TRUE(f.replaceWithText("function onImportMoveFeed(x) { for (var i = 0; i < 50; i++) addGCodeLine('(' + Settings.Scale + ')'); return true; }"));
    auto run = [&f](double scale, std::vector<std::string>& lines) {
        GCodeImportWriter one;
        StringLinesSink sink;
        one.scriptFile = f;
        one.ScriptEnabled = true;
        one.Scale = scale;
        one.SetOutput(&sink);
        ImportPath* p = one.GetLayer("L")->AddPath();
        for (int i = 0; i < 200; ++i) p->AddPoint(i, i % 2, 0);
        one.Write();
        one.WriteLayer("L", 0);
        one.End();
        lines = sink.lines;
    };
    std::vector<std::string> a, b;
    std::thread ta([&] { run(1.0, a); });
    std::thread tb([&] { run(2.0, b); });
    ta.join();
    tb.join();
    EXPECT_EQ(std::count(a.begin(), a.end(), "(1)"), 199 * 50);
    EXPECT_EQ(std::count(a.begin(), a.end(), "(2)"), 0);
    EXPECT_EQ(std::count(b.begin(), b.end(), "(2)"), 199 * 50);
    EXPECT_EQ(std::count(b.begin(), b.end(), "(1)"), 0);
}

// The time the user reads a script's message does not count as running away.
TEST_F(ImportScript, MessageBoxTimeIsNotCounted)
{
    struct SlowReader final : ConverterMessages
    {
        std::vector<std::string> shown;
        void Progress(double) override {}
        void ImportEnded(int, const std::string&) override {}
        void ImportNote(const std::string&, const std::string&) override {}
        void ScriptMessage(const std::string& text) override
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            shown.push_back(text);
        }
    } reader;
    ConverterMessagesInstance = &reader;
    Use("function onImportHeader(name) { msg('hello ' + name); }");
    w.name = "x.dxf";
    w.scriptTimeLimitMs = 200;
    w.Write();
    ConverterMessagesInstance = nullptr;
    EXPECT_FALSE(w.Failed()) << w.FailureText();
    EXPECT_EQ(reader.shown, (std::vector<std::string>{ "hello x.dxf" }));
}

TEST_F(ImportScript, ExternalStopEndsARunawayScript)
{
    SKIP_WITHOUT_SIGNAL_STOPS();
    Use("function onImportHeader() { while (true) {} }");
    std::atomic<bool> stop{ false };
    w.externalStop = &stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.store(true);
    });
    w.Write();
    stopper.join();
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(out.lines.back(), ";Script error: Script was stopped");
}

// A native whose argument conversion throws, or that runs while the time limit
// cuts the script off, leaves nothing behind (the sanitizer build's leak check
// sees what a skipped destructor would leak) and ends the import with the
// script's error.
TEST_F(ImportScript, NativesCutOffMidCallLeaveNothingBehind)
{
    struct Case { const char* script; const char* message; int limitMs; };
    const Case cases[] = {
        { "function onImportHeader() { moveFeed({ valueOf: function () { throw new Error('no number'); } }); }",
          ";Script error: TypeError", 10000 },
        { "function onImportHeader() { Position.X = { valueOf: function () { throw new Error('no number'); } }; }",
          ";Script error: TypeError", 10000 },
        { "function onImportHeader() { setSpindleOn('fast'); }", ";Script error: TypeError", 10000 },
        { "function onImportHeader() { var s = new Array(80).join('x');"
          " while (true) { msg(s); addGCodeLine(s); Position.X = s.length; moveTraverse(); Settings.getSafeHeightEnabled(); } }",
          ";Script error: Script ran longer than 40 ms", 40 },
        { "function onImportHeader() { var t = { toString: function () { while (true) {} } }; while (true) msg(t); }",
          ";Script error: Script ran longer than 40 ms", 40 },
    };
    for (const Case& c : cases)
    {
        if (!signalStopsArrive && std::string(c.script).find("while (true) {}") != std::string::npos) continue;
        for (int run = 0; run < 3; ++run)
        {
            GCodeImportWriter one;
            StringLinesSink lines;
            ASSERT_NO_FATAL_FAILURE(UseIn(one, lines, c.script, c.limitMs));
            one.Write();
            ASSERT_NO_FATAL_FAILURE(ExpectFailedWith(one, lines, c.script, c.message));
        }
    }
}

// A text argument whose conversion throws reaches the message as the error's
// text instead of failing the script.
TEST_F(ImportScript, MessageOfAThrowingObjectShowsTheError)
{
    struct Reader final : ConverterMessages
    {
        std::vector<std::string> shown;
        void Progress(double) override {}
        void ImportEnded(int, const std::string&) override {}
        void ImportNote(const std::string&, const std::string&) override {}
        void ScriptMessage(const std::string& text) override { shown.push_back(text); }
    } reader;
    ConverterMessagesInstance = &reader;
    Use("function onImportHeader() { var bad = { toString: function () { throw new Error('no text'); } };"
        " msg(bad); addGCodeLine(bad); }");
    w.Write();
    ConverterMessagesInstance = nullptr;
    EXPECT_FALSE(w.Failed()) << w.FailureText();
    EXPECT_EQ(reader.shown, (std::vector<std::string>{ "Error: no text" }));
    EXPECT_TRUE(Has(out.lines, "Error: no text"));
}
}
