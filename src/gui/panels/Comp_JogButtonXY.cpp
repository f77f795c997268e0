/*
 * Builds a three by three cross of jog buttons for two neighbouring axes, with its icons made by
 * turning a few upward shapes. Init replaces the base version entirely and fills the button list
 * in a fixed order; resized places the buttons by index, so its table must keep that same order.
 * FindButton, inherited from the base, goes by name and does not depend on it.
 */
#include "gui/panels/Comp_JogButtonXY.h"
#include "core/Axis.h"
#include "core/ThemeColourTable.h"
#include <cmath>

namespace
{
juce::MemoryBlock Write(const juce::Path& p)
{
    juce::MemoryOutputStream out;
    p.writePathToStream(out);
    return out.getMemoryBlock();
}

// The up-pointing shapes turned clockwise by `radians`.
juce::MemoryBlock Triangle(float radians)
{
    juce::Path p;
    p.addTriangle(0.0f, 16.0f, 10.0f, 0.0f, 20.0f, 16.0f);
    // Turning about (10, 8), the middle of the 20 x 16 shape, keeps it in place. A quarter turn
    // moves the tip from (10, 0) to (18, 8), so it points right.
    p.applyTransform(juce::AffineTransform::rotation(radians, 10.0f, 8.0f));
    return Write(p);
}

// A flat triangle with a right angle at its tip: turned by 45 degrees it
// points clearly into a corner, where a steeper one would read sideways.
juce::MemoryBlock Diagonal(float radians)
{
    juce::Path p;
    p.addTriangle(0.0f, 10.0f, 10.0f, 0.0f, 20.0f, 10.0f);
    p.applyTransform(juce::AffineTransform::rotation(radians, 10.0f, 5.0f));
    return Write(p);
}

juce::MemoryBlock Chevron(float radians)
{
    juce::Path line;
    line.startNewSubPath(0.0f, 8.0f);
    line.lineTo(8.0f, 0.0f);
    line.lineTo(16.0f, 8.0f);
    juce::Path p;
    juce::PathStrokeType(3.0f).createStrokedPath(p, line);
    // The outline is turned after stroking, about the middle of the 16 x 8 line.
    p.applyTransform(juce::AffineTransform::rotation(radians, 8.0f, 4.0f));
    return Write(p);
}

constexpr float Quarter = juce::MathConstants<float>::halfPi;

juce::String Letter(int axis)
{
    return juce::String::charToString((juce::juce_wchar) Axis::IndexToLetter(axis));
}
}

void Comp_JogButtonXY::Init(int first, juce::Button::Listener* listener)
{
    // The second axis is first + 1, so first must not be the last axis. The pad passes 0 or 6.
    axis = first;
    buttons.clear();
    const juce::String p = Letter(first), q = Letter(first + 1);
    const char pl = Axis::IndexToLetter(first), ql = Axis::IndexToLetter(first + 1);
    const juce::Colour colour = ThemeColourTable::Current(4);
    // Each call appends one button, so the order of the calls below fixes the index that resized
    // uses.
    auto add = [&](const juce::String& name, int bits, bool step, int w, int h, int dx, int dy,
                   const juce::MemoryBlock& icon, float scale) {
        auto b = std::make_unique<Comp_JogDrawableButton>(name, bits, step);
        b->SetFace(w, h, dx, dy, icon, scale, colour);
        b->addListener(listener);
        addAndMakeVisible(*b);
        buttons.push_back(std::move(b));
    };
    const int pPlus = Axis::JogBit(pl, true), pMinus = Axis::JogBit(pl, false);
    const int qPlus = Axis::JogBit(ql, true), qMinus = Axis::JogBit(ql, false);
    // Order: the names FindButton and the layout look up.
    add(p + "+", pPlus, false, 27, 40, 3, 0, Triangle(Quarter), 1.2f);
    add(p + "-", pMinus, false, 27, 40, -3, 0, Triangle(-Quarter), 1.2f);
    add(p + "+ Step", pPlus, true, 20, 20, 0, 0, Chevron(Quarter), 0.8f);
    add(p + "- Step", pMinus, true, 20, 20, 0, 0, Chevron(-Quarter), 0.8f);
    add(q + "+", qPlus, false, 40, 27, 0, -3, Triangle(0.0f), 1.2f);
    add(q + "-", qMinus, false, 40, 27, 0, 3, Triangle(2.0f * Quarter), 1.2f);
    add(q + "+ Step", qPlus, true, 20, 20, 0, 0, Chevron(0.0f), 0.8f);
    add(q + "- Step", qMinus, true, 20, 20, 0, 0, Chevron(2.0f * Quarter), 0.8f);
    // A diagonal carries the bits of both axes, so one press jogs them together. Angles run
    // clockwise from up: -45 degrees is upper left, 45 upper right, 225 lower left and 135 lower
    // right.
    add(p + "-" + q + "+", pMinus | qPlus, false, 40, 40, 0, 0, Diagonal(-Quarter / 2.0f), 1.2f);
    add(p + "+" + q + "+", pPlus | qPlus, false, 40, 40, 0, 0, Diagonal(Quarter / 2.0f), 1.2f);
    add(p + "-" + q + "-", pMinus | qMinus, false, 40, 40, 0, 0, Diagonal(Quarter * 2.5f), 1.2f);
    add(p + "+" + q + "-", pPlus | qMinus, false, 40, 40, 0, 0, Diagonal(Quarter * 1.5f), 1.2f);
    // The inherited label names the first axis and secondLabel the second; they differ only in
    // text and justification.
    for (juce::Label* l : { &label, &secondLabel })
    {
        l->setText(l == &label ? p : q, juce::dontSendNotification);
        l->setJustificationType(l == &label ? juce::Justification::centredLeft : juce::Justification::centred);
        l->setColour(juce::Label::textColourId, colour);
        l->setFont(juce::Font(10.0f));
        addAndMakeVisible(*l);
    }
}

void Comp_JogButtonXY::resized()
{
    // The table below needs all twelve buttons, which exist only after Init.
    if (buttons.size() != 12) return;
    // d is the depth of an arm, e what it leaves free of a cell, and h the side of a step button.
    // With s = 33 they are 22, 11 and 16. The far arms are shifted by e to end at the outer edge:
    // P+ starts at 11 + 66 + 6 = 83 and ends at 105, exactly the preferred width 3 * 33 + 6. The
    // step buttons touch the inner ends of the arms: P- ends at x = 28, where its step button
    // begins.
    const int s = size, d = 2 * s / 3, e = s - d, h = s / 2;
    const juce::Rectangle<int> places[12] = {
        { e + 2 * s + 6, s, d, s },            // P+
        { 6, s, d, s },                        // P-
        { 2 * s + e - h + 6, 5 * s / 4, h, h }, // P+ step
        { d + 6, 5 * s / 4, h, h },            // P- step
        { s + 6, 0, s, d },                    // Q+
        { s + 6, e + 2 * s, s, d },            // Q-
        { 5 * s / 4 + 6, d, h, h },            // Q+ step
        { 5 * s / 4 + 6, e + 2 * s - h, h, h }, // Q- step
        { 6, 0, s, s },                        // P- Q+
        { 2 * s + 6, 0, s, s },                // P+ Q+
        { 6, 2 * s, s, s },                    // P- Q-
        { 2 * s + 6, 2 * s, s, s },            // P+ Q-
    };
    for (size_t i = 0; i < 12; ++i) buttons[i]->setBounds(places[i]);
    // The first letter sits at mid-height on the left, the second centred below the cross.
    label.setBounds(-6, s + h - 5, 24, 10);
    secondLabel.setBounds(s + h - 6, 3 * s, 24, 10);
}
