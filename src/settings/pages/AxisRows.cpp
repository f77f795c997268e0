/*
 * Builds the two row kinds of the axis pages out of widgets at fixed x positions. The Use calls of
 * AxisValueRow only note a widget's rectangle, connect its listener and make it visible; resized
 * applies the rectangles later. A row therefore needs its Use calls before it is laid out, and k
 * must be 0 or 1, since it indexes two-element arrays.
 */
#include "settings/pages/AxisRows.h"
#include "settings/widgets/WidgetTheme.h"

AxisHeadingRow::AxisHeadingRow()
{
    preferredHeight = 16;
}

void AxisHeadingRow::AddLabel(const juce::String& text, int x, int width)
{
    auto label = std::make_unique<juce::Label>("", text);
    label->setJustificationType(juce::Justification::centredLeft);
    label->setColour(juce::Label::textColourId, WidgetTheme::Role(4).withAlpha(0.9f));
    label->setBounds(x, 0, width, 16);
    addAndMakeVisible(*label);
    labels.push_back(std::move(label));
}

AxisValueRow::AxisValueRow(const juce::String& caption)
{
    captionLabel.attachToComponent(this, true);
    SetCaption(caption);
}

MySlider& AxisValueRow::UseSlider(int k, int x, int unitW, MyBaseComp::Listener* l, int width)
{
    sliderAt[k] = { x, 0, width, 22 };
    unitWidth[k] = unitW;
    slider[k].SetListener(l);
    addAndMakeVisible(slider[k]);
    return slider[k];
}

MyRadioButton& AxisValueRow::UseToggle(int k, const juce::String& text, int x, int width, int buttonWidth,
                                       MyBaseComp::Listener* l)
{
    toggleAt[k] = { x, 0, width, 22 };
    toggle[k].AddButton(text, false, false, buttonWidth);
    toggle[k].SetListener(l);
    addAndMakeVisible(toggle[k]);
    return toggle[k];
}

MyComboBox& AxisValueRow::UseCombo(int k, int x, int width, MyBaseComp::Listener* l)
{
    comboAt[k] = { x, 0, width, 22 };
    combo[k].SetListener(l);
    addAndMakeVisible(combo[k]);
    return combo[k];
}

void AxisValueRow::resized()
{
    for (int k = 0; k < 2; ++k)
    {
        // Visibility marks the slots in use: a JUCE component starts invisible, and the Use calls
        // show theirs. With x 0 and width 150 the slider ends at 150 and its unit label starts at
        // 146.
        if (slider[k].isVisible())
        {
            slider[k].setBounds(sliderAt[k]);
            // The unit label follows its slider when the slider moves; place it after.
            slider[k].GetUnitLabel()->setBounds(sliderAt[k].getRight() - 4, 0, unitWidth[k], 22);
        }
        if (toggle[k].isVisible()) toggle[k].setBounds(toggleAt[k]);
        if (combo[k].isVisible()) combo[k].setBounds(comboAt[k]);
    }
}
