/*
 * Adds an override row below the panel's header and keeps the ratio, the percentage text and the
 * slider, which works in percent, in step. A button press puts its new value on the slider and
 * reads it back limited; that value, or the one at the end of a drag, goes to SetOverride, which
 * tells the listener. The icon button folds the row.
 */
#include "gui/panels/Comp_BasePanelOvrd.h"
#include "gui/panels/PanelIcons.h"

Comp_BasePanelOvrd::Comp_BasePanelOvrd()
{
    percentLabel.setFont(largeFont);
    percentLabel.setJustificationType(juce::Justification::centredRight);
    percentLabel.setText(Percent(100.0), juce::dontSendNotification);
    percentLabel.addMouseListener(this, false);
    // Added before the buttons and the slider so that it lies below them; its bounds span the
    // whole row and it would take their clicks.
    addAndMakeVisible(percentLabel);
    for (Comp_DrawableButton* b : { &resetButton, &decreaseButton, &increaseButton })
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    slider.setSliderStyle(juce::Slider::LinearBar);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange(1.0, 250.0, 0.1);
    slider.setValue(100.0, juce::dontSendNotification);
    for (int id : { juce::Slider::backgroundColourId, juce::Slider::textBoxBackgroundColourId,
                    juce::Slider::textBoxHighlightColourId, juce::Slider::textBoxOutlineColourId })
        slider.setColour(id, juce::Colours::transparentBlack);
    slider.addListener(this);
    addAndMakeVisible(slider);
    // The base constructor could reach only Comp_BasePanel::SetTextColour; this call colours the
    // percentage, the small buttons and the slider too.
    SetTextColour(textColour.colour);
}

Comp_BasePanelOvrd::~Comp_BasePanelOvrd()
{
    slider.removeListener(this);
    for (Comp_DrawableButton* b : { &resetButton, &decreaseButton, &increaseButton }) b->removeListener(this);
    percentLabel.removeMouseListener(this);
}

void Comp_BasePanelOvrd::SetOverride(double ratio)
{
    if (ratio == overrideRatio) return;
    overrideRatio = ratio;
    if (overrideListener != nullptr) overrideListener->OverrideChanged(this);
    percentLabel.setText(Percent(overrideRatio * 100.0), juce::dontSendNotification);
    slider.setValue(overrideRatio * 100.0, juce::dontSendNotification);
}

void Comp_BasePanelOvrd::SetOverrideVisible(bool on)
{
    // Set before the containers lay out, as GetPreferredHeight reads it: 77 px with the row, 44
    // without.
    overrideShown = on;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &percentLabel, &resetButton, &decreaseButton,
                                                                         &increaseButton, &slider })
        c->setVisible(on);
    juce::Component* up = getParentComponent();
    if (up != nullptr) up->resized();
    // Three steps up from the parent reach the fourth ancestor, which is laid out after the
    // parent; a container added between them changes which one that is.
    for (int i = 0; i < 3 && up != nullptr; ++i) up = up->getParentComponent();
    if (up != nullptr) up->resized();
}

void Comp_BasePanelOvrd::SetOverrideRange(double minRatio, double maxRatio)
{
    slider.setRange(minRatio * 100.0, maxRatio * 100.0, 0.1);
}

void Comp_BasePanelOvrd::SetTextColour(juce::Colour c)
{
    Comp_BasePanel::SetTextColour(c);
    ColourLabel(percentLabel, c);
    decreaseButton.SetIcon(28, PanelIcons::Decrease().getData(), (int) PanelIcons::Decrease().getSize(), c, 0.7f);
    increaseButton.SetIcon(28, PanelIcons::Increase().getData(), (int) PanelIcons::Increase().getSize(), c, 0.7f);
    resetButton.SetIcon(28, PanelIcons::Reset().getData(), (int) PanelIcons::Reset().getSize(), c, 0.7f);
    slider.setColour(juce::Slider::thumbColourId, c);
    slider.setColour(juce::Slider::trackColourId, c);
    slider.setColour(juce::Slider::textBoxTextColourId, c);
}

void Comp_BasePanelOvrd::buttonClicked(juce::Button* b)
{
    if (b == &iconButton)
    {
        SetOverrideVisible(!overrideShown);
        Comp_BasePanel::buttonClicked(b);
        return;
    }
    double v = slider.getValue();
    // In the range 1 to 250, the minimum 1 steps up to 10 rather than 11, so later steps stay on
    // tens; 5 less 10 gives -5, which setValue raises to 1.
    if (b == &decreaseButton) v -= 10.0;
    else if (b == &increaseButton) v = v <= slider.getMinimum() ? 10.0 : v + 10.0;
    else if (b == &resetButton) v = 100.0;
    else return;
    slider.setValue(v, juce::dontSendNotification);
    SetOverride(slider.getValue() / 100.0);
}

void Comp_BasePanelOvrd::sliderValueChanged(juce::Slider*)
{
    percentLabel.setText(Percent(slider.getValue()), juce::dontSendNotification);
}

void Comp_BasePanelOvrd::sliderDragEnded(juce::Slider*)
{
    SetOverride(slider.getValue() / 100.0);
}

void Comp_BasePanelOvrd::resized()
{
    Comp_BasePanel::resized();
    if (!overrideShown) return;
    const int w = getWidth();
    const int top = juce::jmin(44, getHeight());
    percentLabel.setBounds(0, top + 2, w, 30);
    resetButton.setBounds(6, top, 28, 28);
    decreaseButton.setBounds(37, top, 28, 28);
    increaseButton.setBounds(w > 233 ? w - 170 : 63, top, 28, 28);
    // Fills the gap between the buttons: at width 300 it runs from 68 to 130, where the increase
    // button starts. At width 250 or less it gets no area.
    slider.setBounds(w > 250 ? juce::Rectangle<int>(68, top + 4, w - 238, 20) : juce::Rectangle<int>());
}
