#pragma once
// A panel with a collapsible override row: a percentage, decrease, increase
// and reset buttons and a bar slider. The override is a ratio (1 = 100 %);
// dragging moves only the percentage, the ratio changes on release.
// Message thread only.
#include "gui/panels/Comp_BasePanel.h"

class Comp_BasePanelOvrd : public Comp_BasePanel, public juce::Slider::Listener
{
public:
    class PanelOvrdListener
    {
    public:
        virtual ~PanelOvrdListener() = default;
        virtual void OverrideChanged(Comp_BasePanelOvrd*) {}
    };

    Comp_BasePanelOvrd();
    ~Comp_BasePanelOvrd() override;

    /// Keeps `ratio`, tells the listener, shows it; an unchanged ratio does nothing.
    void SetOverride(double ratio);
    double GetOverride() const { return overrideRatio; }
    /// Shows or hides the row; the containers re-lay out at once.
    void SetOverrideVisible(bool on);
    bool IsOverrideVisible() const { return overrideShown; }
    void SetOverrideRange(double minRatio, double maxRatio);
    void SetOverrideListener(PanelOvrdListener* l) { overrideListener = l; }

    juce::Slider& GetSlider() { return slider; }
    juce::Button& GetDecreaseButton() { return decreaseButton; }
    juce::Button& GetIncreaseButton() { return increaseButton; }
    juce::Button& GetResetButton() { return resetButton; }
    juce::String GetPercentText() const { return percentLabel.getText(); }

    int GetPreferredHeight() override { return overrideShown ? 44 + 33 : 44; }
    void SetTextColour(juce::Colour c) override;
    void buttonClicked(juce::Button*) override;
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override;
    void resized() override;

private:
    static juce::String Percent(double percent) { return juce::String(percent, 1) + "%"; }
    PanelOvrdListener* overrideListener = nullptr;
    bool overrideShown = true;
    double overrideRatio = 1.0;
    juce::Label percentLabel;
    Comp_DrawableButton decreaseButton, increaseButton, resetButton;
    juce::Slider slider;
};
