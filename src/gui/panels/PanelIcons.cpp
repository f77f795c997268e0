#include "gui/panels/PanelIcons.h"
#include <juce_graphics/juce_graphics.h>

namespace
{
juce::MemoryBlock Write(const juce::Path& path)
{
    juce::MemoryOutputStream out;
    path.writePathToStream(out);
    return out.getMemoryBlock();
}

juce::MemoryBlock Bars(float first, float step)
{
    juce::Path p;
    for (int i = 0; i < 4; ++i)
    {
        const float h = first + step * (float) i;
        p.addRectangle(6.0f * (float) i, 20.0f - h, 4.0f, h);
    }
    return Write(p);
}
}

const juce::MemoryBlock& PanelIcons::Decrease()
{
    static const juce::MemoryBlock data = Bars(20.0f, -5.0f);
    return data;
}

const juce::MemoryBlock& PanelIcons::Increase()
{
    static const juce::MemoryBlock data = Bars(5.0f, 5.0f);
    return data;
}

const juce::MemoryBlock& PanelIcons::Reset()
{
    static const juce::MemoryBlock data = [] {
        juce::Path p;
        for (int i = 0; i < 4; ++i) p.addRectangle(6.0f * (float) i, 12.0f, 4.0f, 8.0f);
        p.addArrow({ 0.0f, 5.0f, 22.0f, 5.0f }, 2.0f, 8.0f, 5.0f);
        return Write(p);
    }();
    return data;
}

const juce::MemoryBlock& PanelIcons::Gauge()
{
    static const juce::MemoryBlock data = [] {
        juce::Path arc;
        arc.addCentredArc(20.0f, 20.0f, 18.0f, 18.0f, 0.0f, -2.2f, 2.2f, true);
        juce::Path p;
        juce::PathStrokeType(4.0f).createStrokedPath(p, arc);
        p.addTriangle(18.0f, 21.0f, 22.0f, 19.0f, 33.0f, 8.0f);
        return Write(p);
    }();
    return data;
}

const juce::MemoryBlock& PanelIcons::Spindle()
{
    static const juce::MemoryBlock data = [] {
        juce::Path p;
        p.addRoundedRectangle(4.0f, 0.0f, 24.0f, 18.0f, 3.0f);
        p.addRectangle(12.0f, 18.0f, 8.0f, 6.0f);
        p.addTriangle(12.0f, 24.0f, 20.0f, 24.0f, 16.0f, 38.0f);
        return Write(p);
    }();
    return data;
}
