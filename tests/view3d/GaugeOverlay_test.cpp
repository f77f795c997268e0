// The 3D view's gauge overlay, painted on a thread of its own as the render
// thread paints it, while the message thread draws text in the same font.
#include "view3d/NonShaderContext.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <thread>

namespace
{
SceneInputs::Display AllGauges()
{
    SceneInputs::Display d;
    d.gauges = 0x1ff;
    for (int i = 0; i < 9; ++i)
    {
        d.axisOrder[i] = i;
        d.motorLimitNeg[i] = -100.0;
        d.motorLimitPos[i] = 100.0;
    }
    d.gaugeColour = 0xff40c040u;
    return d;
}

int DifferingPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int differ = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differ += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return differ;
}

// What the window does meanwhile: the axis letters and other texts, in the
// monospaced font the overlay's letters come from and in other sizes, for
// the first time in this process.
void DrawWindowTexts(juce::Image& into, int round)
{
    juce::Graphics g(into);
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::white);
    for (int size = 12; size < 20; ++size)
    {
        g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), (float) (size + round % 3), juce::Font::plain));
        g.drawText("XYZABCUVW G1 X12.5 F300 " + juce::String(round), 0, 3, into.getWidth(), 20,
                   juce::Justification::centredTop, false);
    }
}
}

// The letters painted while the window draws text are the letters painted
// alone; in the thread sanitizer's build, anything of the framework's text
// drawing that the two threads shared (a typeface loading its glyphs, the
// laid-out text and glyph caches) is reported as a race.
TEST(GaugeOverlay, PaintsTheSameLettersWhileTheWindowDrawsText)
{
    const SceneInputs::Display d = AllGauges();
    AxisVec machine;
    machine.SetZero();
    NonShaderContext overlay;
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int i = 0; i < 40; ++i)
            overlay.Paint(120, d, machine);
        done = true;
    });
    juce::Image window(juce::Image::ARGB, 400, 30, true, juce::SoftwareImageType());
    for (int round = 0; !done || round < 5; ++round)
        DrawWindowTexts(window, round);
    render.join();

    NonShaderContext alone;
    alone.Paint(120, d, machine);
    ASSERT_TRUE(overlay.GetImage().isValid());
    EXPECT_EQ(DifferingPixels(overlay.GetImage(), alone.GetImage()), 0);
    // Every slot has its letter above its bar.
    for (int slot = 0; slot < 9; ++slot)
    {
        int drawn = 0;
        for (int y = 3; y < 13; ++y)
            for (int x = 5 + 13 * slot; x < 15 + 13 * slot; ++x)
                drawn += overlay.GetImage().getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT(drawn, 5) << "slot " << slot;
    }
}
