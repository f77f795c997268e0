/*
 * Sets up sliders and button rows, copies text into fixed fields and converts lengths between
 * stored millimetres and the page's unit. InitLength leaves the stored value on the slider as a
 * property, and the two FromDisplay functions read it back to return an exact earlier value where
 * the shown number still matches it.
 */
#include "settings/pages/PageHelpers.h"
#include "core/SettingsData.h"
#include "core/Units.h"

void PageHelpers::InitSlider(MySlider& s, const juce::String& caption, const juce::String& unit, double lo, double hi,
                             double interval, double step, double largeStep, double dflt, double value, int width)
{
    s.SetCaption(caption);
    s.SetUnit(unit);
    s.preferredWidth = width;
    s.SetRange(lo, hi, interval, step, largeStep, dflt);
    s.SetValue(value);
}

void PageHelpers::InitLength(const Form_SettingsBase& page, MySlider& s, const juce::String& caption,
                             const juce::String& unit, double lo, double hi, double interval, double step,
                             double largeStep, double dflt, double stored, int width)
{
    InitSlider(s, caption, unit, lo, hi, interval, step, largeStep, dflt, page.ToDisplay(stored), width);
    RememberStored(s, stored);
}

void PageHelpers::InitGroup(MyRadioButton& r, const juce::String& caption, std::initializer_list<const char*> texts,
                            int value)
{
    InitButtons(r, caption, texts, true, [value](int i) { return i == value; });
}

void PageHelpers::CopyText(wchar_t* field, size_t capacity, const juce::String& text)
{
    // With no capacity there is no room even for the terminator, so nothing is written.
    if (capacity == 0) return;
    size_t n = 0;
    // Stops one short of the capacity to leave room for the terminator: capacity 4 and "ABCDE"
    // give "ABC" and a 0.
    for (auto p = text.getCharPointer(); !p.isEmpty() && n + 1 < capacity; ++n) field[n] = (wchar_t) p.getAndAdvance();
    field[n] = 0;
}

namespace
{
// The value a length slider was built with, kept on the slider so a user who
// moves away and back to the shown value gets the exact stored value back.
const juce::Identifier kBuiltWith("vtBuiltWith");

// Falls back to `stored` when RememberStored was never called for this slider.
double BuiltWith(const MySlider& s, double stored)
{
    const juce::var* v = s.getProperties().getVarPointer(kBuiltWith);
    return v != nullptr ? (double) *v : stored;
}
}

void PageHelpers::RememberStored(MySlider& s, double stored)
{
    s.getProperties().set(kBuiltWith, stored);
}

// The built-with value is tried first, so it wins when both candidates show the same number. In
// inches at interval 0.001, 10 mm shows as 0.394; converting that back would give 10.0076, but the
// match returns 10.
double PageHelpers::LengthFromDisplay(const Form_SettingsBase& page, const MySlider& s, double stored, double shown)
{
    const double original = BuiltWith(s, stored);
    if (shown == s.Constrain(page.ToDisplay(original))) return original;
    if (shown == s.Constrain(page.ToDisplay(stored))) return stored;
    return page.FromDisplay(shown);
}

double PageHelpers::PerLengthToDisplay(const Form_SettingsBase& page, double stored)
{
    // Steps per inch are 25.4 times the steps per millimetre.
    return page.InInches() ? stored * Units::MmPerInch : stored;
}

// Same order of checks as LengthFromDisplay, with the factor reversed: 80 per millimetre shows as
// 2032 in inch mode, and 2032 / 25.4 gives 80 again.
double PageHelpers::PerLengthFromDisplay(const Form_SettingsBase& page, const MySlider& s, double stored, double shown)
{
    const double original = BuiltWith(s, stored);
    if (shown == s.Constrain(PerLengthToDisplay(page, original))) return original;
    if (shown == s.Constrain(PerLengthToDisplay(page, stored))) return stored;
    return page.InInches() ? shown / Units::MmPerInch : shown;
}
