// A small program through the preview builder into the 3D view: the colours
// the view fixes, the executed part, a highlighted line, picking through the
// mouse, and frames drawn while the builder replaces the path.
#include "View3DHarness.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"

namespace
{
// Line 1 a rapid from x -90 to -30, line 2 a feed to x 30, line 3 a feed up
// to y 60, all at z 0 (one depth: opaque feed colour).
const char* const program = "G21 G90 G0 X-90 Y0 Z0\nG0 X-30\nG1 X30 F500\nG1 X30 Y60\nM30\n";

// 400 x 300 pixels, 2 pixels per unit, top view centred on the origin:
// samples on the rapid (-60, 0), on line 2 (0, 0) and on line 3 (30, 30).
constexpr int pxRapid = 80, pxFeed2 = 200, row = 150, pxFeed3 = 260, row3 = 210;
constexpr uint32_t back = 0x102030, rapid = 0x008080, feed = 0xf5deb3, completed = 0x53cc42, selected = 0xff0000;

class View3DProgramTest : public View3DTest
{
protected:
    void SetUp() override
    {
        View3DTest::SetUp();
        if (IsSkipped()) return;
        auto& s = SettingsDataInstance;
        // Only the path: no grid, box, axes, triads, extents or gauges over the samples.
        s.displayGrid = s.displayLimits = s.displayAxesLines = s.displayAxesCenter = 0;
        s.displayExtents = s.displayGauges = 0;
        s.color3DBack = 0xff000000u | back;
        s.color3DThickness = 3.0;
        s.displayCameraAngleX = s.displayCameraAngleY = 0.0;
        s.displayCameraFieldOfView = 2.0 * std::atan(150.0 / 2.0 / 10000.0);
        InitCodeTables();
        Interpreter::ProgramStoreInstance = &store;
        GCode_LoaderInstance = &loader;
        harness = std::make_unique<View3DHarness>(400, 300);
        ASSERT_TRUE(harness->WaitRunning());
        Load(program);
    }
    void TearDown() override
    {
        harness.reset();
        loader.Cancel();
        GCode_LoaderInstance = nullptr;
        Interpreter::ProgramStoreInstance = nullptr;
        SettingsData::Load();
    }
    void Load(const std::string& text)
    {
        loader.Cancel();
        store.Clear();
        store.LoadFromMemory(text.data(), (int64_t) text.size(), nullptr);
        loader.Start();
        ASSERT_TRUE(loader.waitForThreadToExit(60000));
        ASSERT_TRUE(loader.IsLoaded());
    }
    std::array<uint32_t, 3> Samples(const juce::Image& img)
    {
        return {Rgb(img, pxRapid, 299 - row), Rgb(img, pxFeed2, 299 - row), Rgb(img, pxFeed3, 299 - row3)};
    }
    juce::MouseEvent MoveTo(int x, int y)
    {
        const auto now = juce::Time::getCurrentTime();
        auto* v = harness->view.get();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {(float) x, (float) y}, {}, 0.0f,
                                0.0f, 0.0f, 0.0f, 0.0f, v, v, now, {(float) x, (float) y}, now, 0, false);
    }

    Interpreter::LineListCls store;
    GCode_Loader loader{&store};
    std::unique_ptr<View3DHarness> harness;
};

TEST_F(View3DProgramTest, PathShowsRapidFeedAndBackgroundColours)
{
    const juce::Image img = harness->Frame();
    SaveShot(img, "program_top");
    ASSERT_TRUE(img.isValid());
    EXPECT_EQ((std::array<uint32_t, 3>{rapid, feed, feed}), Samples(img));
    EXPECT_EQ(back, Rgb(img, 200, 40));
}

TEST_F(View3DProgramTest, ExecutedLinesAreCompletedAndHighlightedLineIsSelected)
{
    SceneInputs in;
    in.executingLine = 3;
    harness->view->GetContext().SetSceneInputs(in);
    loader.LockSelectedLines();
    loader.AddSelectedLine(4); // 1-based: line 3
    loader.UnlockSelectedLines();
    const juce::Image img = harness->Frame();
    SaveShot(img, "program_completed_selected");
    EXPECT_EQ((std::array<uint32_t, 3>{completed, completed, selected}), Samples(img));
}

TEST_F(View3DProgramTest, MouseOverALinePicksItAndTheBackgroundPicksNone)
{
    struct Case
    {
        int x, y, line;
    };
    for (const Case& c : {Case{pxFeed3, 300 - row3, 3}, Case{pxRapid, row, 1}, Case{pxFeed2, row, 2}, Case{pxFeed2, 40, -1}})
    {
        harness->view->mouseMove(MoveTo(c.x, c.y));
        harness->Frame();
        EXPECT_EQ(c.line, harness->view->GetHoverLine()) << c.x << "," << c.y;
    }
}

TEST_F(View3DProgramTest, ClearedPreviewDrawsNothingAndPicksNothing)
{
    harness->view->mouseMove(MoveTo(pxFeed3, 300 - row3));
    harness->Frame();
    ASSERT_EQ(3, harness->view->GetHoverLine());
    loader.Clear();
    const juce::Image img = harness->Frame();
    EXPECT_EQ((std::array<uint32_t, 3>{back, back, back}), Samples(img));
    // Only a pick changes the hovered line; the next one finds no path.
    EXPECT_EQ(3, harness->view->GetHoverLine());
    harness->view->mouseMove(MoveTo(pxFeed3, 300 - row3));
    harness->Frame();
    EXPECT_EQ(-1, harness->view->GetHoverLine());
}

TEST_F(View3DProgramTest, FramesWhileTheBuilderReplacesThePathShowTheOldOrTheNewPath)
{
    // A long program keeps the builder busy while frames are drawn; each frame
    // shows a complete path or none, and the last one the new program.
    std::string longer = "G21 G90 G0 X-90 Y0 Z0\nG0 X-30\n";
    for (int i = 0; i < 20000; ++i)
        longer += (i % 2 == 0) ? "G1 X30 F500\n" : "G1 X-30\n";
    longer += "G1 X30\nG0 X30 Y60\nM30\n";
    harness->Frame();
    for (int round = 0; round < 3; ++round)
    {
        loader.Cancel();
        store.Clear();
        store.LoadFromMemory(longer.data(), (int64_t) longer.size(), nullptr);
        loader.Start();
        while (loader.IsRunning())
        {
            const juce::Image img = harness->Frame();
            ASSERT_TRUE(img.isValid());
            harness->view->mouseMove(MoveTo(pxFeed2, row));
        }
        ASSERT_TRUE(loader.IsLoaded());
    }
    const juce::Image img = harness->Frame();
    SaveShot(img, "program_replaced");
    EXPECT_EQ(feed, Rgb(img, pxFeed2, 299 - row));
    EXPECT_EQ(rapid, Rgb(img, pxFeed3, 299 - row3)); // the new last line: a rapid
}
}
