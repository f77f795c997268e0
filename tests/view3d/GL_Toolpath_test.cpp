// The toolpath's drawing and picking in a real GL context, on a hand-made
// path laid out as the preview builder lays it out (48-byte vertices, a
// strip-start vertex where the move kind changes, per-line vertex ranges).
#include "View3DHarness.h"
#include "view3d/GL_Toolpath.h"
#include <cstring>

using namespace juce::gl;

namespace
{
constexpr uint32_t rapidRgb = 0x008080, feedRgb = 0xf5deb3;

struct Vertex
{
    float p[9];
    uint8_t colour[4];
    int32_t line;
    float length;
};
static_assert(sizeof(Vertex) == GL_Toolpath::vertexStride, "builder's vertex layout");

Vertex V(float x, uint32_t rgb, int line)
{
    Vertex v{};
    v.p[0] = x;
    v.colour[0] = (uint8_t) (rgb >> 16), v.colour[1] = (uint8_t) (rgb >> 8), v.colour[2] = (uint8_t) rgb;
    v.colour[3] = 255;
    v.line = line;
    return v;
}

// Line 0: a rapid from x -90 to -30; line 1: a feed to 30; line 2: a feed to 90.
const std::vector<Vertex> path = {V(-90, rapidRgb, 0), V(-30, rapidRgb, 0), V(-30, feedRgb, 1), V(30, feedRgb, 1),
                                  V(90, feedRgb, 2)};

// 400 x 300 pixels, 2 pixels per unit, top view: scene x maps to pixel 200 + 2x.
constexpr int px0 = 80, px1 = 200, px2 = 320, row = 150;

class ToolpathGLTest : public View3DTest
{
protected:
    void SetUp() override
    {
        View3DTest::SetUp();
        if (IsSkipped()) return;
        harness = std::make_unique<View3DHarness>(400, 300);
        ASSERT_TRUE(harness->WaitRunning());
        harness->OnGLThread([this] {
            ext = GL_Extensions::FromCurrentContext();
            toolpath.SetLineWidth(3.0f);
            toolpath.SetSelectedColour(0xffff0000u);
            toolpath.SetCompletedColour(0xff53cc42u);
            toolpath.SetHoverColour(0xff4781c7u);
            toolpath.AddChunk(&ext, path.data(), (int) path.size());
            toolpath.SetLineRanges({0, 1, 2, 3}, {{0, 2}, {2, 2}, {4, 1}});
        });
    }
    void TearDown() override
    {
        if (harness != nullptr)
            harness->OnGLThread([this] { toolpath.Clear(); });
        harness.reset();
        SettingsData::Load();
    }

    static void LoadCamera()
    {
        Camera c;
        c.viewportWidth = 400, c.viewportHeight = 300;
        c.angle[0] = c.angle[1] = 0.0f;
        c.fieldOfView = (float) (2.0 * std::atan(150.0 / 2.0 / 10000.0));
        glViewport(0, 0, 400, 300);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(c.ProjectionMatrix().data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(c.ModelViewMatrix().data());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
    }

    // Draws with `frame` and returns the colours at the three lines' pixels.
    std::array<uint32_t, 3> DrawAndSample(const GL_Toolpath::FrameState& frame)
    {
        std::array<uint32_t, 3> out{};
        harness->OnGLThread([&] {
            LoadCamera();
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            toolpath.Draw(frame);
            const int xs[3] = {px0, px1, px2};
            for (int i = 0; i < 3; ++i)
            {
                uint8_t p[4] = {};
                glReadPixels(xs[i], row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
                out[(size_t) i] = (uint32_t) p[0] << 16 | (uint32_t) p[1] << 8 | p[2];
            }
        });
        return out;
    }

    // Whether `rgb` appears within a few rows of the path at column x (hover drawn first).
    bool ColumnHas(const GL_Toolpath::FrameState& frame, int x, uint32_t rgb)
    {
        bool found = false;
        harness->OnGLThread([&] {
            LoadCamera();
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            toolpath.DrawHover(frame);
            toolpath.Draw(frame);
            uint8_t p[4 * 9] = {};
            glReadPixels(x, row - 4, 1, 9, GL_RGBA, GL_UNSIGNED_BYTE, p);
            for (int i = 0; i < 9; ++i)
                found = found || ((uint32_t) p[4 * i] << 16 | (uint32_t) p[4 * i + 1] << 8 | p[4 * i + 2]) == rgb;
        });
        return found;
    }

    int PickAt(int x, int y, const GL_Toolpath::FrameState& frame)
    {
        harness->OnGLThread([&] {
            LoadCamera();
            toolpath.Pick(frame, x, y);
        });
        return toolpath.GetHoverLine();
    }

    std::unique_ptr<View3DHarness> harness;
    GL_Extensions ext;
    GL_Toolpath toolpath;
};

TEST_F(ToolpathGLTest, PathIsDrawnInItsMoveKindColours)
{
    GL_Toolpath::FrameState frame;
    EXPECT_EQ((std::array<uint32_t, 3>{rapidRgb, feedRgb, feedRgb}), DrawAndSample(frame));
}

TEST_F(ToolpathGLTest, ExecutedPartUpToTheExecutingLineIsInTheCompletedColour)
{
    GL_Toolpath::FrameState frame;
    frame.executingLine = 2;
    EXPECT_EQ((std::array<uint32_t, 3>{0x53cc42u, 0x53cc42u, feedRgb}), DrawAndSample(frame));
    // The first line executing: nothing is done yet, and nothing breaks.
    frame.executingLine = 0;
    EXPECT_EQ((std::array<uint32_t, 3>{rapidRgb, feedRgb, feedRgb}), DrawAndSample(frame));
}

TEST_F(ToolpathGLTest, HighlightedLinesAreDrawnInTheSelectedColourIncludingTheFirstLine)
{
    GL_Toolpath::FrameState frame;
    frame.selectedLines = {3, 1}; // 1-based: lines 2 and 0
    EXPECT_EQ((std::array<uint32_t, 3>{0xff0000u, feedRgb, 0xff0000u}), DrawAndSample(frame));
}

TEST_F(ToolpathGLTest, PickFindsTheLineUnderThePixelAndTheHoverIsDrawn)
{
    GL_Toolpath::FrameState frame;
    struct Case
    {
        int x, y, line;
    };
    for (const Case& c : {Case{px2, row, 2}, Case{px1, row, 1}, Case{px0, row, 0}, Case{px1, 40, -1}})
        EXPECT_EQ(c.line, PickAt(c.x, c.y, frame)) << c.x << "," << c.y;
    // The hovered line is drawn wider under the path: its colour shows at the edge.
    PickAt(px1, row, frame);
    EXPECT_TRUE(ColumnHas(frame, px1, 0x4781c7u));
    EXPECT_FALSE(ColumnHas(frame, px2, 0x4781c7u));
    // Pixel row or column 0 is no request: the hover line stays.
    EXPECT_EQ(1, PickAt(0, row, frame));
    EXPECT_EQ(1, PickAt(px2, 0, frame));
}

TEST_F(ToolpathGLTest, TheHoverLineSurvivesClearAndRebuildUntilTheNextPick)
{
    GL_Toolpath::FrameState frame;
    ASSERT_EQ(2, PickAt(px2, row, frame));
    harness->OnGLThread([this] { toolpath.Clear(); });
    EXPECT_EQ(2, toolpath.GetHoverLine());
    EXPECT_EQ(0, toolpath.GetChunkCount());
    // Rebuilt as the renderer rebuilds it: the same line is still hovered.
    harness->OnGLThread([this] {
        toolpath.AddChunk(&ext, path.data(), (int) path.size());
        toolpath.SetLineRanges({0, 1, 2, 3}, {{0, 2}, {2, 2}, {4, 1}});
    });
    EXPECT_EQ(2, toolpath.GetHoverLine());
    // Emptied, a pick finds nothing under the mouse.
    harness->OnGLThread([this] { toolpath.Clear(); });
    EXPECT_EQ(-1, PickAt(px2, row, frame));
}

TEST_F(ToolpathGLTest, WithoutBufferObjectsThePathFallsBackToADisplayList)
{
    GL_Toolpath listPath;
    GL_Extensions noBuffers;
    std::array<uint32_t, 3> seen{};
    harness->OnGLThread([&] {
        noBuffers = GL_Extensions::FromCurrentContext();
        noBuffers.glBindBuffer = nullptr;
        listPath.SetLineWidth(3.0f);
        listPath.AddChunk(&noBuffers, path.data(), (int) path.size());
        listPath.SetLineRanges({0, 1, 2, 3}, {{0, 2}, {2, 2}, {4, 1}});
        LoadCamera();
        glLineWidth(3.0f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        listPath.Draw(GL_Toolpath::FrameState());
        uint8_t p[4] = {};
        glReadPixels(px0, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        seen[0] = (uint32_t) p[0] << 16 | (uint32_t) p[1] << 8 | p[2];
        listPath.Pick(GL_Toolpath::FrameState(), px0, row);
        listPath.Clear();
    });
    EXPECT_EQ(rapidRgb, seen[0]);
    EXPECT_EQ(-1, listPath.GetHoverLine()); // no buffers: picking finds nothing
}
}
