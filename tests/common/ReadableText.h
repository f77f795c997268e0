#pragma once
// Whether every text of a form can be read on what lies behind it: each
// visible label, toggle button and text editor's text colour against its own
// opaque background, else the background of its combo box or list, else the
// form's background (the theme colours the form is painted on). Used to check the
// forms under light and dark colour sets.
#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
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

/// Relative luminance of a colour (sRGB), 0 for black to 1 for white.
inline double Luminance(juce::Colour c)
{
    auto channel = [](juce::uint8 v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
}

/// The contrast ratio of two colours, 1 (same) to 21 (black on white).
inline double ContrastRatio(juce::Colour a, juce::Colour b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// Ink against paper as drawn: in `area` of `image` the most frequent colour
/// is taken for the background, and the contrast ratio of the pixel that
/// stands out most from it is returned (1 when nothing is drawn on it).
/// Needs no knowledge of who chose which colour: what the eye gets is judged.
inline double InkContrast(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) ++counts[image.getPixelAt(x, y).getARGB()];
    if (counts.empty()) return 1.0;
    auto paper = counts.begin();
    for (auto c = counts.begin(); c != counts.end(); ++c)
        if (c->second > paper->second) paper = c;
    double most = 1.0;
    for (const auto& c : counts) most = std::max(most, ContrastRatio(juce::Colour(c.first), juce::Colour(paper->first)));
    return most;
}

/// Every visible label and text editor with text under `root`, and every
/// row of a list its model paints, drawn as the window draws it (look and
/// feel, backgrounds, parents, a selected row's highlight): the ones whose
/// ink stands out from what it is drawn on by less than the contrast ratio
/// `minimum` (3: what large text and controls need to be read).
inline std::vector<juce::String> CheckDrawn(juce::Component& root, double minimum = 3.0)
{
    const juce::Image image = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    std::vector<juce::String> problems;
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        // The root is drawn whether or not it is on screen yet.
        if (&c != &root && !c.isVisible()) return;
        if (auto* list = dynamic_cast<juce::ListBox*>(&c); list != nullptr && list->getModel() != nullptr)
        {
            const juce::Rectangle<int> shown = root.getLocalArea(list, list->getLocalBounds());
            for (int row = 0; row < list->getModel()->getNumRows(); ++row)
            {
                const juce::Rectangle<int> area =
                    root.getLocalArea(list, list->getRowPosition(row, true)).getIntersection(shown);
                if (area.isEmpty()) continue;
                const double contrast = InkContrast(image, area);
                if (contrast < minimum)
                    problems.push_back("row " + juce::String(row) + (list->isRowSelected(row) ? " (selected)" : "")
                                       + ": " + juce::String(contrast, 2));
            }
            return;
        }
        juce::String text;
        if (auto* label = dynamic_cast<juce::Label*>(&c)) text = label->getText();
        else if (auto* editor = dynamic_cast<juce::TextEditor*>(&c)) text = editor->getText();
        if (text.trim().isNotEmpty())
        {
            const double contrast = InkContrast(image, root.getLocalArea(&c, c.getLocalBounds()));
            if (contrast < minimum) problems.push_back(text.substring(0, 40) + ": " + juce::String(contrast, 2));
            return;
        }
        for (auto* child : c.getChildren()) walk(*child);
    };
    walk(root);
    return problems;
}
}
