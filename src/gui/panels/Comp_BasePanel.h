#pragma once
// A titled panel: a large number in its header, an icon button at the left
// and an optional position marker along the bottom; clicks go to a listener.
// Message thread only.
#include "gui/panels/Comp_Base.h"
#include "gui/panels/Comp_DrawableButton.h"
#include <limits>

class Comp_BasePanel : public Comp_Base, public juce::Button::Listener
{
public:
    /// Told about the panel's value and clicks; not owned by the panel.
    class PanelListener
    {
    public:
        virtual ~PanelListener() = default;
        virtual void PanelValueChanged(Comp_BasePanel*) {}
        virtual void PanelIconClicked(Comp_BasePanel*) = 0;
        virtual void PanelMouseDown(Comp_BasePanel*) = 0;
        virtual void PanelDoubleClicked(Comp_BasePanel*) {}
    };

    Comp_BasePanel();
    ~Comp_BasePanel() override;

    /// Shows `v` with the kept decimals, "---" when it is not finite. An
    /// unchanged value does nothing; a NaN is always shown again.
    void SetValue(double v);
    double GetValue() const { return value; }
    /// Also reformats the number on show, so it never keeps the old decimals.
    void SetDecimals(int d);
    void SetIcon(int size, const char* data, int dataSize, juce::Colour accent, float scale);
    virtual void SetAccentColour(juce::Colour c);
    virtual void SetTextColour(juce::Colour c);
    void SetMarkerValue(double v) { markerValue = v; }
    void SetMarkerMinimum(double v) { markerMinimum = v; }
    void SetMarkerMaximum(double v) { markerMaximum = v; }
    void SetMarkerShown(bool on) { markerShown = on; }
    /// The marker's rectangle for the current size; empty when it is not drawn.
    juce::Rectangle<float> GetMarkerBounds() const;
    void SetListener(PanelListener* l) { listener = l; }
    juce::String GetValueText() const { return valueLabel.getText(); }
    juce::Colour GetTextColour() const { return textColour.colour; }

    /// "---" for a number that is not finite, else `v` with `decimals` digits.
    static juce::String FormatNumber(double v, int decimals);

    void UpdateState() override;
    int GetPreferredHeight() override { return 44; }
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void buttonClicked(juce::Button*) override;

protected:
    /// The value label's bottom border: the number's foot clears the marker row.
    static constexpr int markerRowClearance = 6;
    void ShowValueText();
    PanelListener* listener = nullptr;
    ThemedColour accentColour, textColour;
    int decimals;
    double value = std::numeric_limits<double>::quiet_NaN();
    double markerValue = std::numeric_limits<double>::quiet_NaN(), markerMinimum = 0, markerMaximum = 0;
    Comp_DrawableButton iconButton;
    juce::Label valueLabel;
    bool markerShown = false;
    int iconSize = 38;
    float iconScale = 1.0f;
    const char* iconData = nullptr;
    int iconDataSize = 0;
};
