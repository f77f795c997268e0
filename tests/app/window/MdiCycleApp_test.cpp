// A drilling cycle given line by line through the MDI line (typed with the
// display server's keyboard) and through the pipe's "mdi": a later line of
// axis words drills the next hole as a program's next line would, the
// display shows the cycle in force, and after G80 a move only moves.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "gui/GuiInstances.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/gcodelist/Comp_MDI.h"
#include "gui/panels/Comp_ValueGCodes.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
struct Point
{
    double x, y, z;
};

class MdiCycleApp : public AppWindowTest
{
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
        AppWindowTest::SetUp();
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    static Point Pos()
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        return { s.machinePos[0], s.machinePos[1], s.machinePos[2] };
    }

    /// Where the machine went while `start` ran its line, sampled until it
    /// rests again.
    static std::vector<Point> Trace(const std::function<void()>& start)
    {
        std::vector<Point> trace { Pos() };
        start();
        PumpUntil([&trace] {
            trace.push_back(Pos());
            return !AtRest();
        }, 3000);
        EXPECT_TRUE(PumpUntil([&trace] {
            trace.push_back(Pos());
            return AtRest();
        }, 30000)) << "the line did not end";
        trace.push_back(Pos());
        return trace;
    }

    /// The line typed into the MDI line with the display's keyboard, then Return.
    void Typed(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        Comp_MDI& mdi = CompGCodeInstance->GetMDI();
        FocusWindowOf(*MainWindowInstance);
        const juce::Point<int> at = mdi.localPointToGlobal(mdi.getLocalBounds().getCentre());
        std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " click 1 > /dev/null 2>&1")
                        .toRawUTF8());
        ASSERT_TRUE(PumpUntil([&mdi] { return mdi.hasKeyboardFocus(true); }, 3000)) << "the MDI line took no keys";
        std::system(("xdotool type --delay 15 " + juce::String(text).quoted() + " > /dev/null 2>&1").toRawUTF8());
        ASSERT_TRUE(PumpUntil([&mdi, text] { return mdi.getText() == text; }, 5000)) << mdi.getText();
        std::system("xdotool key Return > /dev/null 2>&1");
        // Return runs the text and empties the line: the run has begun then.
        ASSERT_TRUE(PumpUntil([&mdi] { return mdi.getText().isEmpty(); }, 5000)) << "Return was not taken";
    }

    static juce::String Codes()
    {
        std::function<Comp_ValueGCodes*(juce::Component&)> find = [&find](juce::Component& c) -> Comp_ValueGCodes* {
            if (auto* row = dynamic_cast<Comp_ValueGCodes*>(&c)) return row;
            for (juce::Component* child : c.getChildren())
                if (Comp_ValueGCodes* row = find(*child)) return row;
            return nullptr;
        };
        Comp_ValueGCodes* row = find(*MainWindowInstance);
        if (row == nullptr) return "(no row)";
        Pump(600);
        return row->GetText();
    }

    static double LowestZ(const std::vector<Point>& trace)
    {
        double z = 1e9;
        for (const Point& p : trace) z = std::min(z, p.z);
        return z;
    }

    static void ExpectAt(const Point& p, double x, double y, double z)
    {
        EXPECT_NEAR(p.x, x, 1e-3);
        EXPECT_NEAR(p.y, y, 1e-3);
        EXPECT_NEAR(p.z, z, 1e-3);
    }
};
}

// Before: the second line was refused with "Cycle is invalid without Z word"
// while the display showed G81 in force.
TEST_F(MdiCycleApp, ALaterLineDrillsTheNextHoleAndG80EndsTheCycle)
{
    for (const char* line : { "G21 G90 G17 G94 G98 F600", "G0 X0 Y0 Z10" })
    {
        Typed(line);
        ASSERT_TRUE(PumpUntil(AtRest, 20000)) << line;
    }
    ExpectAt(Pos(), 0, 0, 10);

    std::vector<Point> trace = Trace([this] { Typed("G81 X1 Y1 Z-2 R2"); });
    EXPECT_EQ(OpenAlert(), nullptr);
    EXPECT_NEAR(LowestZ(trace), -2.0, 0.05);
    ExpectAt(Pos(), 1, 1, 10);
    EXPECT_TRUE(Codes().startsWith("G81 ")) << Codes();

    // G91: the R level is R above where the tool stands (Z12), the bottom Z
    // below the R level (Z10).
    trace = Trace([this] { Typed("G91 X5"); });
    Shot("mdi-cycle-second-hole.png");
    ASSERT_EQ(OpenAlert(), nullptr) << OpenAlert()->getDescription();
    EXPECT_NEAR(LowestZ(trace), 10.0, 0.05);
    ExpectAt(Pos(), 6, 1, 12);
    EXPECT_TRUE(Codes().startsWith("G81 ")) << Codes();
    EXPECT_TRUE(Codes().contains("G91 ")) << Codes();

    // The pipe's MDI goes on with the same cycle.
    trace = Trace([this] { SendToPipe("mdi X5"); });
    EXPECT_EQ(OpenAlert(), nullptr);
    EXPECT_NEAR(LowestZ(trace), 12.0, 0.05);
    ExpectAt(Pos(), 11, 1, 14);

    // G80 ends it: the display says so, and the next line only moves.
    SendToPipe("mdi G90 G80");
    ASSERT_TRUE(PumpUntil([] { return Codes().startsWith("G80 "); }, 5000)) << Codes();
    trace = Trace([this] { Typed("X20"); });
    EXPECT_EQ(OpenAlert(), nullptr);
    EXPECT_NEAR(LowestZ(trace), 14.0, 1e-3) << "a move after G80 drilled";
    ExpectAt(Pos(), 20, 1, 14);
    EXPECT_TRUE(Codes().startsWith("G01 ")) << Codes();
}
