/*
 * Builds one axis's column of four jog buttons and a letter, drawing the button icons as
 * serialized paths. Init must run first, since it creates the buttons that the layout and
 * FindButton work on; SetButtonSize then gives them their size. Presses go straight to the
 * listener passed to Init, so the group itself holds no jog state.
 */
#include "gui/panels/Comp_JogButtonV.h"
#include "core/Axis.h"
#include "core/ThemeColourTable.h"

namespace
{
juce::MemoryBlock Write(const juce::Path& p)
{
    juce::MemoryOutputStream out;
    p.writePathToStream(out);
    return out.getMemoryBlock();
}

const juce::MemoryBlock& Triangle(bool up)
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and all axes share one copy.
    static const juce::MemoryBlock upData = [] {
        juce::Path p;
        p.addTriangle(0.0f, 16.0f, 10.0f, 0.0f, 20.0f, 16.0f);
        return Write(p);
    }();
    static const juce::MemoryBlock downData = [] {
        juce::Path p;
        p.addTriangle(0.0f, 0.0f, 20.0f, 0.0f, 10.0f, 16.0f);
        return Write(p);
    }();
    return up ? upData : downData;
}

const juce::MemoryBlock& Chevron(bool up)
{
    static const juce::MemoryBlock upData = [] {
        juce::Path line;
        line.startNewSubPath(0.0f, 8.0f);
        line.lineTo(8.0f, 0.0f);
        line.lineTo(16.0f, 8.0f);
        juce::Path p;
        // The stroke is turned into an outline 3 units wide, so the data holds a shape with an
        // area and not a bare line.
        juce::PathStrokeType(3.0f).createStrokedPath(p, line);
        return Write(p);
    }();
    static const juce::MemoryBlock downData = [] {
        juce::Path line;
        line.startNewSubPath(0.0f, 0.0f);
        line.lineTo(8.0f, 8.0f);
        line.lineTo(16.0f, 0.0f);
        juce::Path p;
        juce::PathStrokeType(3.0f).createStrokedPath(p, line);
        return Write(p);
    }();
    return up ? upData : downData;
}
}

void Comp_JogButtonV::Init(int axisIndex, juce::Button::Listener* listener)
{
    axis = axisIndex;
    // Destroying the old buttons also takes them off this component, so Init can run again without
    // leaving stale children.
    buttons.clear();
    const char letter = Axis::IndexToLetter(axisIndex);
    const juce::String l = juce::String::charToString((juce::juce_wchar) letter);
    const juce::Colour colour = ThemeColourTable::Current(4);
    struct Row { const char* suffix; bool positive, step; };
    for (const Row& r : { Row { "+", true, false }, Row { "+ Step", true, true }, Row { "- Step", false, true },
                          Row { "-", false, false } })
    {
        // The step and continuous buttons of one direction carry the same jog bits; only the step
        // flag tells them apart. For X the names are "X+", "X+ Step", "X- Step" and "X-".
        auto b = std::make_unique<Comp_JogDrawableButton>(l + r.suffix, Axis::JogBit(letter, r.positive), r.step);
        if (r.step) b->SetFace(40, 20, 0, 0, Chevron(r.positive), 0.8f, colour);
        else b->SetFace(40, 40, 0, r.positive ? -3 : 3, Triangle(r.positive), 1.2f, colour);
        b->addListener(listener);
        addAndMakeVisible(*b);
        buttons.push_back(std::move(b));
    }
    label.setText(l, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, colour);
    label.setFont(juce::Font(10.0f));
    addAndMakeVisible(label);
}

void Comp_JogButtonV::SetButtonSize(int s)
{
    size = s;
    // Called directly because a new button size need not change the group's own bounds, and then
    // no layout would follow.
    resized();
}

Comp_JogDrawableButton* Comp_JogButtonV::FindButton(const juce::String& name) const
{
    for (const auto& b : buttons)
        if (b->getName() == name) return b.get();
    return nullptr;
}

void Comp_JogButtonV::resized()
{
    // Before Init there are no buttons to place.
    if (buttons.size() != 4) return;
    const int s = size;
    int y = 0;
    // With s = 33 the heights are 33, 16, 16 and 33, so the letter starts at y = 98 and ends at
    // 108.
    const int heights[4] = { s, s / 2, s / 2, s };
    for (int i = 0; i < 4; ++i)
    {
        buttons[(size_t) i]->setBounds(0, y, s, heights[i]);
        y += heights[i];
    }
    label.setBounds(0, y, s, 10);
}
