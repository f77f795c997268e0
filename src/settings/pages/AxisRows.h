#pragma once
// The rows of the per-axis pages: a heading row of plain labels and an axis
// row holding up to two sliders, two toggles and a choice box at fixed x
// positions. Both carry MyBaseComp, so the page layout places them like any
// widget; the row's caption is its axis name ("Motor X:"). The widgets of a
// row report straight to the page's listener.
// Message thread only.
#include "settings/widgets/MyBaseComp.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySlider.h"
#include <memory>
#include <vector>

class AxisHeadingRow : public juce::Component, public MyBaseComp
{
public:
    AxisHeadingRow();
    /// A heading label at `x`, `width` wide, shown as written.
    void AddLabel(const juce::String& text, int x, int width);
    juce::Label* GetLabel(int i) { return i >= 0 && i < (int) labels.size() ? labels[(size_t) i].get() : nullptr; }

private:
    std::vector<std::unique_ptr<juce::Label>> labels;
};

class AxisValueRow : public juce::Component, public MyBaseComp
{
public:
    explicit AxisValueRow(const juce::String& caption);

    /// Slider k (0 or 1) at `x`, `width` wide, its unit label `unitWidth` wide at x + width - 4.
    MySlider& UseSlider(int k, int x, int unitWidth, MyBaseComp::Listener* l, int width = 150);
    /// Toggle k: a row of one button with `text`, the row at (x, 0, width, 22).
    MyRadioButton& UseToggle(int k, const juce::String& text, int x, int width, int buttonWidth,
                             MyBaseComp::Listener* l);
    /// Choice box k (0 or 1) at (x, 0, width, 22).
    MyComboBox& UseCombo(int k, int x, int width, MyBaseComp::Listener* l);

    void resized() override;

    MySlider slider[2];
    MyRadioButton toggle[2];
    MyComboBox combo[2];

private:
    juce::Rectangle<int> sliderAt[2], toggleAt[2], comboAt[2];
    int unitWidth[2] = { 100, 100 };
};
