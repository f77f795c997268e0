// Frame times of the 3D view with a 1,000,000-line toolpath, in a real GL
// context (run under xvfb-run; Mesa's software renderer there): the upload of
// the path into buffers (the first frame after a load) and a steady frame
// that only draws. Skips itself without a display.
#include "core/SettingsData.h"
#include "view3d/Comp_OpenGL.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>

using namespace juce::gl;

namespace
{
constexpr int lineCount = 1000000;

struct Vertex
{
    float p[9];
    uint8_t colour[4];
    int32_t line;
    float length;
};

// A pocket of 1 mm feed moves, 1000 to a row, rows 0.5 mm apart: one vertex
// per line, laid out in 32768-vertex chunks as the preview builder keeps them.
const std::vector<Vertex>& Path()
{
    static std::vector<Vertex> v = [] {
        std::vector<Vertex> out((size_t) lineCount);
        for (int i = 0; i < lineCount; ++i)
        {
            Vertex& x = out[(size_t) i];
            std::memset(&x, 0, sizeof x);
            const int row = i / 1000, col = i % 1000;
            x.p[0] = (float) ((row % 2 == 0) ? col : 999 - col) * 0.2f;
            x.p[1] = (float) row * 0.2f;
            x.p[2] = -1.0f - (float) (row % 7) * 0.1f;
            x.colour[0] = 0xf5, x.colour[1] = 0xde, x.colour[2] = 0xb3, x.colour[3] = 0xff;
            x.line = i;
        }
        return out;
    }();
    return v;
}

struct Fixture
{
    Fixture()
    {
        SettingsData::Load();
        view = std::make_unique<Comp_OpenGL>();
        view->setBounds(0, 0, 1024, 768);
        view->addToDesktop(0);
        view->setVisible(true);
        for (int t = 0; t < 5000 && view->GetContext().GetStatus() != OpenGL_Context::Status::Running; t += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    bool Ready() const { return view->GetContext().GetStatus() == OpenGL_Context::Status::Running; }

    template <class F>
    void OnGL(F fn)
    {
        view->GetContext().executeOnGLThread([&](juce::OpenGLContext&) { fn(); }, true);
    }

    void Upload()
    {
        const auto& path = Path();
        toolpath.Clear();
        toolpath.SetLineWidth(1.0f);
        for (size_t first = 0; first < path.size(); first += GL_Toolpath::chunkSize)
        {
            const int n = (int) std::min<size_t>(GL_Toolpath::chunkSize, path.size() - first);
            toolpath.AddChunk(&ext, &path[first], n);
        }
        std::vector<int> starts((size_t) lineCount + 1);
        std::vector<GL_Toolpath::Range> ranges((size_t) lineCount);
        for (int i = 0; i < lineCount; ++i)
            starts[(size_t) i] = i, ranges[(size_t) i] = {i, 1};
        starts[(size_t) lineCount] = lineCount;
        toolpath.SetLineRanges(std::move(starts), std::move(ranges));
    }

    juce::ScopedJuceInitialiser_GUI init;
    std::unique_ptr<Comp_OpenGL> view;
    GL_Extensions ext;
    GL_Toolpath toolpath;
};

Fixture& TheFixture()
{
    static Fixture f;
    return f;
}

void LoadView(int w, int h)
{
    Camera c;
    c.viewportWidth = w, c.viewportHeight = h;
    c.centre[0] = 100.0f, c.centre[1] = 100.0f;
    c.fieldOfView = (float) (2.0 * std::atan(260.0 / 2.0 / 10000.0));
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(c.ProjectionMatrix().data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(c.ModelViewMatrix().data());
}

void BM_FirstFrameUpload(benchmark::State& state)
{
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    Fixture& f = TheFixture();
    if (!f.Ready())
    {
        state.SkipWithError("no GL context");
        return;
    }
    Path();
    for (auto _ : state)
        f.OnGL([&] {
            f.ext = GL_Extensions::FromCurrentContext();
            f.Upload();
            LoadView(1024, 768);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            f.toolpath.Draw(GL_Toolpath::FrameState());
            glFinish();
        });
    state.counters["chunks"] = f.toolpath.GetChunkCount();
}
BENCHMARK(BM_FirstFrameUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SteadyFrame(benchmark::State& state)
{
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    Fixture& f = TheFixture();
    if (!f.Ready())
    {
        state.SkipWithError("no GL context");
        return;
    }
    f.OnGL([&] {
        f.ext = GL_Extensions::FromCurrentContext();
        if (f.toolpath.GetChunkCount() == 0)
            f.Upload();
    });
    GL_Toolpath::FrameState frame;
    frame.selectedLines = {500001};
    for (auto _ : state)
        f.OnGL([&] {
            LoadView(1024, 768);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            f.toolpath.DrawHover(frame);
            f.toolpath.Draw(frame);
            glFinish();
        });
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
}

int main(int argc, char** argv)
{
    // Without an application factory JUCE installs no X error handler, and the
    // first harmless X error on the test display ends the process.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Fixture& f = TheFixture();
    f.OnGL([&] { f.toolpath.Clear(); });
    f.view.reset();
    benchmark::Shutdown();
    return 0;
}
