// Whole programs of the writer for one small drawing under option variants,
// compared with the programs kept in golden/. Every program must also pass
// the interpreter's syntax check. VT_UPDATE_GOLDEN=1 rewrites the files
// (review the difference before committing it).
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "interpreter/InterpCls.h"
#include "interpreter/reader/GCodeTables.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>

namespace
{
/// Layer "1": a 10 x 10 square at (5, 5); layer "2" (tool 2, 3 mm): a half
/// circle from (40, 10) to (60, 10) counter-clockwise and on to (60, 0), with
/// Z values for the 3D mode.
void Drawing(GCodeImportWriter& w)
{
    ImportLayer* a = w.GetLayer("1");
    ImportPath* sq = a->AddPath();
    sq->AddPoint(5, 5, -1);
    sq->AddPoint(15, 5, -1);
    sq->AddPoint(15, 15, -2);
    sq->AddPoint(5, 15, -2);
    // Only four corners are added, so this call supplies the fourth side, from (5, 15) back to (5,
    // 5).
    sq->Close();
    ImportLayer* b = w.GetLayer("2");
    b->SetTool(2, 3.0);
    ImportPath* arc = b->AddPath();
    // The bulge of 1.0 sits on the point where the arc starts and shapes the segment to the next
    // point. (60, 10) is added without one, so the last segment to (60, 0) is straight.
    arc->AddPoint(40, 10, -1, 1.0);
    arc->AddPoint(60, 10, -1);
    arc->AddPoint(60, 0, -1);
}

// One golden program: the file name under golden/ and the options that differ from the defaults.
// The function runs after the drawing has been added, so it changes a writer that already holds
// its paths.
struct Variant
{
    const char* file;
    std::function<void(GCodeImportWriter&)> set;
};

// The count in moves lives across hook calls and is printed by the footer. Only the second feed
// move returns true, after issuing its own move at Z -0.5 with feed 250; the other feed moves and
// the arcs return false.
const char* const hookScript =
    "var moves = 0;\n"
    "function onImportHeader(name) { addGCodeLine('(import of ' + name + ')'); }\n"
    "function onImportLayerChange(name, tool, dia) { addGCodeLine('(layer ' + name + ' tool ' + tool + ')'); }\n"
    "function onImportMoveFeed(x, y, z) { moves++; if (moves == 2) { Position.Z = -0.5; moveFeed(250); return true; } return false; }\n"
    "function onImportMoveArc(x, y, z, i, j) { setFloodOn(); return false; }\n"
    "function onImportFooter() { setMistFloodOff(); addGCodeLine('(feed moves ' + moves + ', speed ' + State.Speed + ')'); }\n";

class WriterGolden : public TempFolderTest {};

TEST_F(WriterGolden, ProgramsMatchAndPassTheSyntaxCheck)
{
    InitCodeTables();
    ImportTest::DefaultSettings();
    const juce::File script = dir.getChildFile("Scripts.txt");
    // Without the file the script variant would have no hooks to run, so the test stops here.
    ASSERT_TRUE(script.replaceWithText(hookScript));
    const std::vector<Variant> variants = {
        { "writer_defaults.nc", [](GCodeImportWriter&) {} },
        { "writer_inch.nc", [](GCodeImportWriter& w) { w.UnitsInch = true; w.SpindleSpeed = 18000; } },
        { "writer_toolchange.nc", [](GCodeImportWriter& w) {
              w.UseToolChange = true; w.UseToolChangePause = true; w.UseFlood = true; w.UseMist = true;
              w.SpindleSpeed = 20000; } },
        { "writer_3d.nc", [](GCodeImportWriter& w) { w.Mode = 1; w.SafeHeight = 5; } },
        { "writer_knife_tabs.nc", [](GCodeImportWriter& w) {
              w.TangKnifeEnabled = true; w.TabEnabled = true; w.TabDistance = 12; w.TabSize = 2; } },
        { "writer_plane2_centre_scale.nc", [](GCodeImportWriter& w) {
              w.Plane = 2; w.Extents = 3; w.Scale = 2; w.SafeHeightEnabled = false; } },
        { "writer_events.nc", [](GCodeImportWriter& w) {
              w.BottomOff.Spindle = true; w.TopOn.Spindle = true; w.BottomOn.Delay = 0.5;
              w.TopOff.Flood = true; w.BottomOn.Flood = true; } },
        { "writer_script.nc", [&script](GCodeImportWriter& w) {
              // The script path is captured by reference, which holds because the lambdas are
              // called only inside this test body.
              w.ScriptEnabled = true; w.scriptFile = script; w.name = "drawing.dxf"; } },
    };
    // Only the presence of the variable counts, so VT_UPDATE_GOLDEN=0 rewrites the files too.
    const bool update = std::getenv("VT_UPDATE_GOLDEN") != nullptr;
    for (const Variant& v : variants)
    {
        // A new writer for each variant keeps the options of one from leaking into the next.
        GCodeImportWriter w;
        Drawing(w);
        v.set(w);
        StringLinesSink out;
        ImportTest::WriteProgram(w, out);
        // A failure ends the whole test before the golden file is touched, so update mode can't
        // store a program from a failed run.
        ASSERT_FALSE(w.Failed()) << v.file << ": " << w.FailureText();
        const std::string program = out.Joined();
        const juce::File golden = ImportTest::DataFile("golden").getChildFile(v.file);
        // The fixed "\n" keeps the files the same on every platform. In update mode the comparison
        // below reads back the text just written.
        if (update) golden.replaceWithText(program, false, false, "\n");
        // A missing golden file loads as an empty string and so shows up as a difference. The loop
        // goes on, so one run reports every variant that differs.
        EXPECT_EQ(program, golden.loadFileAsString().toStdString()) << v.file;
        EXPECT_EQ(ImportTest::CheckWithTools(program), juce::String()) << v.file;
    }
}
}
