#pragma once
// Small pieces every settings page repeats: setting up a slider or a row of
// buttons with its caption, copying a text into a fixed wide-character field,
// and the unit round trip of lengths. Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySlider.h"
#include <initializer_list>

namespace PageHelpers
{
/// Range, caption, unit and value of a slider whose value column is `width` wide.
void InitSlider(MySlider& s, const juce::String& caption, const juce::String& unit, double lo, double hi,
                double interval, double step, double largeStep, double dflt, double value, int width = 150);

/// A slider showing the length `stored` (millimetres) in the page's unit;
/// the range and default are given in the shown unit.
void InitLength(const Form_SettingsBase& page, MySlider& s, const juce::String& caption, const juce::String& unit,
                double lo, double hi, double interval, double step, double largeStep, double dflt, double stored,
                int width = 150);

/// Marks `stored` as the value slider `s` was built with (see LengthFromDisplay).
void RememberStored(MySlider& s, double stored);

/// Buttons `texts` (each `width` wide); button i is on when `on(i)`.
template <class On>
void InitButtons(MyRadioButton& r, const juce::String& caption, std::initializer_list<const char*> texts, bool radio,
                 On on, int width = 110)
{
    r.SetCaption(caption);
    int i = 0;
    for (const char* t : texts) r.AddButton(t, on(i++), radio, width);
}

/// A radio group showing `value` (no button on when it matches none).
void InitGroup(MyRadioButton& r, const juce::String& caption, std::initializer_list<const char*> texts, int value);

/// Copies `text` into `field` of `capacity` characters (terminator
/// included), cutting it so the field always ends.
void CopyText(wchar_t* field, size_t capacity, const juce::String& text);

/// The millimetres to store for a length the user set to `shown`. Showing
/// a stored value rounds it to the slider's interval; setting that same
/// shown value again (now or after other values) must give back the value
/// the slider was built with (or the one stored now), not a value moved by
/// the rounding of the inch display.
double LengthFromDisplay(const Form_SettingsBase& page, const MySlider& s, double stored, double shown);

/// The same for a quantity per length (steps per unit): shown multiplied by
/// 25.4 in inch mode.
double PerLengthFromDisplay(const Form_SettingsBase& page, const MySlider& s, double stored, double shown);
double PerLengthToDisplay(const Form_SettingsBase& page, double stored);
}
