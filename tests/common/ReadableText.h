#pragma once
// Whether every text of a form can be read on what lies behind it: each
// visible label, toggle button and text editor's text colour against its own
// opaque background, else the background of its combo box or list, else the
// form's background (the theme colours the form is painted on). Used to check the
// forms under light and dark colour sets.
#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <functional>
#include <vector>

namespace ReadableText
{
inline double Brightness(juce::Colour c)
{
    return 0.3 * c.getRed() + 0.59 * c.getGreen() + 0.11 * c.getBlue();
}

/// `text` drawn with its alpha over `back`.
inline juce::Colour Over(juce::Colour back, juce::Colour text)
{
    return back.overlaidWith(text);
}

struct Problem
{
    juce::String what;
    juce::Colour text, back;
};

/// The brightness of a text and its background differ by at least `minimum`
/// (0..255) for every text under `root`; `backs` are the colours the form may
/// lie on (both ends of a gradient, say).
inline std::vector<Problem> Check(juce::Component& root, std::vector<juce::Colour> backs, double minimum = 90.0)
{
    std::vector<Problem> problems;
    auto test = [&](const juce::String& what, juce::Colour text, const std::vector<juce::Colour>& under) {
        for (juce::Colour back : under)
        {
            const juce::Colour shown = Over(back, text);
            if (std::abs(Brightness(shown) - Brightness(back)) < minimum) problems.push_back({ what, shown, back });
        }
    };
    std::function<void(juce::Component&, std::vector<juce::Colour>)> walk = [&](juce::Component& c,
                                                                                std::vector<juce::Colour> under) {
        if (!c.isVisible()) return;
        if (auto* list = dynamic_cast<juce::ListBox*>(&c))
        {
            const juce::Colour back = list->findColour(juce::ListBox::backgroundColourId);
            if (back.getAlpha() > 128) under = { back };
        }
        if (auto* box = dynamic_cast<juce::ComboBox*>(&c))
        {
            const juce::Colour back = box->findColour(juce::ComboBox::backgroundColourId);
            if (back.getAlpha() > 128) under = { back };
            if (box->getText().isNotEmpty())
                test("combo " + box->getText(), box->findColour(juce::ComboBox::textColourId), under);
            return;
        }
        if (auto* label = dynamic_cast<juce::Label*>(&c))
        {
            const juce::Colour back = label->findColour(juce::Label::backgroundColourId);
            if (back.getAlpha() > 128) under = { back };
            if (label->getText().trim().isNotEmpty())
                test("label " + label->getText(), label->findColour(juce::Label::textColourId), under);
            return;
        }
        if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&c))
        {
            if (toggle->getButtonText().isNotEmpty())
                test("toggle " + toggle->getButtonText(), toggle->findColour(juce::ToggleButton::textColourId), under);
            return;
        }
        if (auto* editor = dynamic_cast<juce::TextEditor*>(&c))
        {
            const juce::Colour back = editor->findColour(juce::TextEditor::backgroundColourId);
            if (back.getAlpha() > 128) under = { back };
            if (editor->getText().trim().isNotEmpty())
                test("text " + editor->getText().substring(0, 40), editor->findColour(juce::TextEditor::textColourId),
                     under);
            return;
        }
        for (auto* child : c.getChildren()) walk(*child, under);
    };
    walk(root, std::move(backs));
    return problems;
}
}
