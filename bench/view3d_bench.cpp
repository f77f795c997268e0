// Frame times of the 3D view with the preview of a 1,000,000-line program,
// in a real GL context (run under xvfb-run; Mesa's software renderer there):
// the first frame after a load, which uploads the path into buffers, and a
// steady frame, which only draws. The path is uploaded once per load, never
// per frame. Skips itself without a display.
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "view3d/Comp_OpenGL.h"
#include <benchmark/benchmark.h>

namespace
{
constexpr int programLines = 1000000;

// Short G1 moves that turn at every line (so none merge), an arc every 50 lines.
void MakeProgram(Interpreter::LineListCls& store)
{
    store.AddFormattedLine("G21 G90 G17 F1200");
    store.AddFormattedLine("G0 X0 Y0 Z1");
    store.AddFormattedLine("G1 Z-0.5");
    double x = 0.0, y = 0.0;
    for (int i = 3; i < programLines - 1; ++i)
    {
        if (i % 50 == 0)
        {
            store.AddFormattedLine("G2 X%.4f Y%.4f I0.5 J0", x + 1.0, y);
            x += 1.0;
            continue;
        }
        x += 0.1;
        y += (i % 2 == 0) ? 0.05 : -0.03;
        store.AddFormattedLine("G1 X%.4f Y%.4f", x, y);
    }
    store.AddFormattedLine("M30");
}

struct Fixture
{
    Fixture()
    {
        SettingsData::Load();
        InitCodeTables();
        MakeProgram(store);
        Interpreter::ProgramStoreInstance = &store;
        GCode_LoaderInstance = &loader;
        view = std::make_unique<Comp_OpenGL>();
        view->setBounds(0, 0, 1024, 768);
        view->addToDesktop(0);
        view->setVisible(true);
        for (int t = 0; t < 5000 && !Ready(); t += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        // The whole program in view, seen from above.
        view->SetAngle(0.0f, 0.0f, 0.0f);
        view->SetFieldOfView((float) (2.0 * std::atan(30000.0 / 2.0 / 10000.0)));
    }
    ~Fixture()
    {
        view.reset();
        loader.Cancel();
        GCode_LoaderInstance = nullptr;
        Interpreter::ProgramStoreInstance = nullptr;
    }
    bool Ready() const { return view->GetContext().GetStatus() == OpenGL_Context::Status::Running; }
    bool Build()
    {
        loader.Start();
        while (!loader.waitForThreadToExit(1000)) {}
        return loader.IsLoaded();
    }
    bool DrawFrame()
    {
        bool drawn = false;
        auto& ctx = view->GetContext();
        ctx.executeOnGLThread([&](juce::OpenGLContext&) { drawn = ctx.DrawFrameNow(); }, true);
        return drawn;
    }

    juce::ScopedJuceInitialiser_GUI init;
    Interpreter::LineListCls store;
    GCode_Loader loader{&store};
    std::unique_ptr<Comp_OpenGL> view;
};

Fixture* TheFixture(benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return nullptr;
    }
    static Fixture f;
    if (!f.Ready())
    {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    return &f;
}

void BM_FirstFrameAfterLoad(benchmark::State& state)
{
    Fixture* f = TheFixture(state);
    if (f == nullptr)
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool built = f->Build();
        state.ResumeTiming();
        if (!built || !f->DrawFrame())
        {
            state.SkipWithError("the preview or the frame failed");
            return;
        }
    }
    state.counters["vertices"] = f->loader.GetVertexCount();
}
BENCHMARK(BM_FirstFrameAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SteadyFrame(benchmark::State& state)
{
    Fixture* f = TheFixture(state);
    if (f == nullptr)
        return;
    if (!f->loader.IsLoaded() && !f->Build())
    {
        state.SkipWithError("the preview failed");
        return;
    }
    f->DrawFrame(); // the upload
    for (auto _ : state)
        f->DrawFrame();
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
    benchmark::Shutdown();
    return 0;
}
