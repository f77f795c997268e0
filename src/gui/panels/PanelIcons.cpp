/*
 * Builds the override and axis icons as paths and serialises them to memory blocks. Each accessor
 * draws its shape on the first call, keeps it in a function-local static and returns a reference
 * to it, so callers may hold the block's data pointer. Coordinates have y pointing down, and
 * stroked shapes are turned into outlines before Write stores them.
 */
#include "gui/panels/PanelIcons.h"
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <initializer_list>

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
        // Measured up from y = 20, so the bars share a bottom line whatever their height. The four
        // are 4 wide with gaps of 2, 22 units in all.
        p.addRectangle(6.0f * (float) i, 20.0f - h, 4.0f, h);
    }
    return Write(p);
}
}

const juce::MemoryBlock& PanelIcons::Decrease()
{
    // The negative step gives heights 20, 15, 10 and 5.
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
        // The head is 8 wide around y = 5, so it spans 1 to 9 and stays clear of the bars, which
        // start at 12.
        p.addArrow({ 0.0f, 5.0f, 22.0f, 5.0f }, 2.0f, 8.0f, 5.0f);
        return Write(p);
    }();
    return data;
}

const juce::MemoryBlock& PanelIcons::Gauge()
{
    static const juce::MemoryBlock data = [] {
        juce::Path arc;
        // 32 units across: at the feed panel's scale of 1.1 it fills its
        // 38-pixel button without being cut.
        arc.addCentredArc(16.0f, 16.0f, 14.0f, 14.0f, 0.0f, -2.2f, 2.2f, true);
        juce::Path p;
        juce::PathStrokeType(3.5f).createStrokedPath(p, arc);
        p.addTriangle(14.5f, 17.0f, 17.5f, 15.0f, 26.0f, 6.5f);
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

namespace
{
// The letter's centre line in a 28 x 40 box, y down as the buttons draw it.
juce::Path LetterLine(int axis)
{
    juce::Path p;
    const auto line = [&p](std::initializer_list<juce::Point<float>> points) {
        bool first = true;
        for (const auto& pt : points)
        {
            // Starting a new sub-path per call lets a letter have separate strokes without a line
            // joining them.
            if (first) p.startNewSubPath(pt);
            else p.lineTo(pt);
            first = false;
        }
    };
    switch (axis)
    {
        case 1:   // Y
            line({ { 0, 0 }, { 14, 20 }, { 28, 0 } });
            line({ { 14, 20 }, { 14, 40 } });
            break;
        case 2: line({ { 0, 0 }, { 28, 0 }, { 0, 40 }, { 28, 40 } }); break;   // Z
        case 3:   // A
            line({ { 0, 40 }, { 14, 0 }, { 28, 40 } });
            // At y = 27 the legs of the A are at x = 4.55 and 23.45, so the crossbar ends on them.
            line({ { 5, 27 }, { 23, 27 } });
            break;
        case 4:   // B
            p.startNewSubPath(0, 0);
            p.lineTo(15, 0);
            p.cubicTo(26, 0, 26, 19, 15, 19);
            p.lineTo(0, 19);
            p.startNewSubPath(0, 19);
            p.lineTo(16, 19);
            p.cubicTo(29, 19, 29, 40, 16, 40);
            p.lineTo(0, 40);
            p.closeSubPath();
            break;
        case 5: p.addCentredArc(16, 20, 15, 20, 0, 0.22f * juce::MathConstants<float>::pi,
                                0.78f * juce::MathConstants<float>::pi + juce::MathConstants<float>::pi, true);
            break;   // C
        case 6:   // U
            p.startNewSubPath(0, 0);
            p.lineTo(0, 27);
            p.quadraticTo(0, 40, 14, 40);
            p.quadraticTo(28, 40, 28, 27);
            p.lineTo(28, 0);
            break;
        case 7: line({ { 0, 0 }, { 14, 40 }, { 28, 0 } }); break;   // V
        case 8: line({ { 0, 0 }, { 7, 40 }, { 14, 12 }, { 21, 40 }, { 28, 0 } }); break;   // W
        default:   // X
            line({ { 0, 0 }, { 28, 40 } });
            line({ { 28, 0 }, { 0, 40 } });
            break;
    }
    return p;
}
}

const juce::MemoryBlock& PanelIcons::AxisLetter(int axis)
{
    static const std::array<juce::MemoryBlock, 9> letters = [] {
        std::array<juce::MemoryBlock, 9> made;
        for (int i = 0; i < 9; ++i)
        {
            juce::Path shape;
            // The stored path format carries no line thickness, so the 6 unit stroke has to become
            // part of the shape itself.
            juce::PathStrokeType(6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                .createStrokedPath(shape, LetterLine(i));
            made[(size_t) i] = Write(shape);
        }
        return made;
    }();
    // The fallback to index 0 keeps the access inside the array.
    return letters[(size_t) (axis >= 0 && axis < 9 ? axis : 0)];
}
