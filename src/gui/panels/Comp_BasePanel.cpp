/*
 * Draws a panel with a large number, an icon button and a position marker, and passes value
 * changes and clicks to one listener. SetValue stores the number, tells the listener and then
 * rewrites the label. Colours go through virtual setters, which UpdateState calls again when the
 * theme has changed.
 */
#include "gui/panels/Comp_BasePanel.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include <cmath>

Comp_BasePanel::Comp_BasePanel()
    : accentColour(InitialThemedColour()), textColour(InitialThemedColour()),
      decimals(SettingsDataInstance.displayNumberOfDecimals)
{
    valueLabel.setFont(valueFont);
    valueLabel.setJustificationType(juce::Justification::bottomRight);
    // The number's foot stays above the limit marker's row (8 px above the
    // panel's bottom), or the marker reads as a decimal point under a digit.
    valueLabel.setBorderSize(juce::BorderSize<int>(1, 5, markerRowClearance, 5));
    valueLabel.setEditable(false);
    valueLabel.addMouseListener(this, false);
    addAndMakeVisible(valueLabel);
    // The label spans the whole header, the button included: the button lies
    // above it, or the label would take its clicks.
    iconButton.addListener(this);
    addAndMakeVisible(iconButton);
    SetTextColour(textColour.colour);
}

Comp_BasePanel::~Comp_BasePanel()
{
    valueLabel.removeMouseListener(this);
    iconButton.removeListener(this);
}

juce::String Comp_BasePanel::FormatNumber(double v, int places)
{
    if (!std::isfinite(v)) return "---";
    return juce::String(v, juce::jmax(0, places));
}

void Comp_BasePanel::ShowValueText()
{
    if (!valueLabel.isBeingEdited()) valueLabel.setText(FormatNumber(value, decimals), juce::dontSendNotification);
}

void Comp_BasePanel::SetValue(double v)
{
    // NaN differs from itself, so the first SetValue passes even with the initial NaN and puts
    // "---" in the label, which is empty until then.
    if (v == value) return;
    value = v;
    // The listener runs before the label is rewritten: GetValue gives the new number here,
    // GetValueText still the old text.
    if (listener != nullptr) listener->PanelValueChanged(this);
    ShowValueText();
}

void Comp_BasePanel::SetDecimals(int d)
{
    decimals = d;
    ShowValueText();
}

void Comp_BasePanel::SetIcon(int size, const char* data, int dataSize, juce::Colour accent, float scale)
{
    iconSize = size;
    // Only the pointer is kept, and SetAccentColour hands it on again at a theme change, so the
    // bytes must stay valid after this call.
    iconData = data;
    iconDataSize = dataSize;
    iconScale = scale;
    SetAccentColour(accent);
}

void Comp_BasePanel::SetAccentColour(juce::Colour c)
{
    accentColour.Set(c);
    iconButton.SetIcon(iconSize, iconData, iconDataSize, c, iconScale);
    repaint();
}

void Comp_BasePanel::SetTextColour(juce::Colour c)
{
    textColour.Set(c);
    ColourLabel(valueLabel, c);
}

void Comp_BasePanel::UpdateState()
{
    if (accentColour.TakeThemeChange()) SetAccentColour(accentColour.colour);
    if (textColour.TakeThemeChange()) SetTextColour(textColour.colour);
}

juce::Rectangle<float> Comp_BasePanel::GetMarkerBounds() const
{
    // Written as a negated less-than so that a NaN limit also yields no marker, as does a span of
    // about 0.0001 or less, which would divide by almost nothing.
    if (!markerShown || !(markerMinimum + 0.0001 < markerMaximum) || !std::isfinite(markerValue)) return {};
    const float w = (float) getWidth();
    // The travel is the width less the marker's own 3 px: at width 203, limits 0 to 100 and value
    // 25 give 200 * 0.25 = 50, and value 150 gives 300, held at 200.
    const float offset = (w - 3.0f) * (float) ((markerValue - markerMinimum) / (markerMaximum - markerMinimum));
    if (!std::isfinite(offset)) return {};
    // A value beyond the limits stays at the panel's edge, where it is seen.
    return { juce::jlimit(0.0f, juce::jmax(0.0f, w - 3.0f), offset), (float) getHeight() - 8.0f, 3.0f, 5.0f };
}

void Comp_BasePanel::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setGradientFill(juce::ColourGradient(ThemeColourTable::Current(8), 0.0f, 0.0f, ThemeColourTable::Current(7),
                                           0.0f, (float) h - 1.0f, true));
    g.fillRect(1, 1, w - 1, h - 2);
    g.setColour(ThemeColourTable::Current(5));
    g.drawHorizontalLine(2, 1.0f, (float) w - 1.0f);
    g.setColour(ThemeColourTable::Current(6));
    g.drawRect(1, 1, w - 1, h - 2, 1);
    const juce::Rectangle<float> marker = GetMarkerBounds();
    if (marker.isEmpty()) return;
    g.setColour(accentColour.colour);
    g.fillRect(marker);
}

void Comp_BasePanel::resized()
{
    iconButton.setBounds(3, 3, 38, 38);
    // A taller panel keeps its header at 44 px, which leaves the space below free for a derived
    // class's row.
    valueLabel.setBounds(0, 2, getWidth(), juce::jmin(44, getHeight()));
}

void Comp_BasePanel::mouseDown(const juce::MouseEvent&)
{
    if (listener != nullptr) listener->PanelMouseDown(this);
}

void Comp_BasePanel::mouseDoubleClick(const juce::MouseEvent&)
{
    if (listener != nullptr) listener->PanelDoubleClicked(this);
}

void Comp_BasePanel::buttonClicked(juce::Button* b)
{
    if (b == &iconButton && listener != nullptr) listener->PanelIconClicked(this);
}
