// Painting one page of the G-code list of a one-million-line program at its
// top, middle and end. The list reads each visible row from the program store
// as it paints it, so a page costs the same wherever it is; the target is a
// page well inside one frame (16 ms) everywhere.
#include "gui/gcodelist/Comp_GCode.h"
#include "preview/GCode_Loader.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
constexpr int programLines = 1000000;

struct Fixture
{
    Interpreter::LineListCls store;
    std::unique_ptr<GCode_Loader> loader;
    std::unique_ptr<Comp_GCode> panel;

    Fixture()
    {
        SettingsData::Load();
        SettingsDataInstance.displayLineLimit = 0;
        SettingsDataInstance.displayTimeLimit = 0;
        InitCodeTables();
        store.AddFormattedLine("G21 G90 F1200 (a program of short moves)");
        for (int i = 1; i < programLines - 1; ++i)
            store.AddFormattedLine("N%d G1 X%.4f Y%.4f Z-0.5000 ; step %d", i, i * 0.01, (i % 2) * 0.05, i);
        store.AddFormattedLine("M30");
        loader = std::make_unique<GCode_Loader>(&store);
        loader->Start();
        while (!loader->waitForThreadToExit(1000)) {}
        panel = std::make_unique<Comp_GCode>(loader.get(), &store);
        panel->setSize(600, 900);
        panel->RefreshLines();
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_PaintPage(benchmark::State& state)
{
    Fixture& f = Shared();
    if (f.panel->GetLineCount() != programLines)
    {
        state.SkipWithError("the preview did not load");
        return;
    }
    juce::ListBox& list = f.panel->GetList();
    const int rows = list.getHeight() / list.getRowHeight();
    const int top = static_cast<int>(state.range(0) * (static_cast<int64_t>(programLines) - rows) / 2);
    juce::Image image(juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        for (int r = 0; r < rows; ++r)
        {
            juce::Graphics::ScopedSaveState s(g);
            g.setOrigin(0, r * list.getRowHeight());
            f.panel->paintListBoxItem(top + r, g, list.getWidth(), list.getRowHeight(), r == 3);
        }
    }
    state.counters["rows"] = rows;
}
// 0: top, 1: middle, 2: end.
BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
