/*
 * Links widgets to fields and runs values both ways. The registering calls show the field's
 * present value, except Combo, which leaves the selection to the page. The On calls search their
 * list for the source, turn the entry into a stored value and write the field; their result tells
 * the page whether the widget was found.
 */
#include "settings/pages/FieldBindings.h"
#include "settings/SettingsKeyLimits.h"
#include <cmath>

void FieldBindings::Slider(MySlider& s, const char* key, double& field, double scale)
{
    s.SetValue(Shown(field, scale));
    sliders.push_back({ &s, key, &field, nullptr, scale, IntStore::Round, field });
}

void FieldBindings::Slider(MySlider& s, const char* key, int& field, double scale, IntStore mode)
{
    s.SetValue(Shown(field, scale));
    sliders.push_back({ &s, key, nullptr, &field, scale, mode, (double) field });
}

void FieldBindings::Toggles(MyRadioButton& r, std::vector<int*> fields, bool onWhenNonZero)
{
    for (int k = 0; k < (int) fields.size() && k < r.GetButtonCount(); ++k)
        r.SetButtonState(k, onWhenNonZero ? *fields[(size_t) k] != 0 : *fields[(size_t) k] == 1);
    buttons.push_back({ &r, "", std::move(fields), false });
}

void FieldBindings::Group(MyRadioButton& r, const char* key, int& field)
{
    for (int k = 0; k < r.GetButtonCount(); ++k) r.SetButtonState(k, field == k);
    buttons.push_back({ &r, key, { &field }, true });
}

bool FieldBindings::OnDouble(MyBaseComp* source, double shown)
{
    for (auto& b : sliders)
    {
        if (static_cast<MyBaseComp*>(b.slider) != source) continue;
        double stored;
        // If 10 mm shows in inches as 0.394 after the slider's rounding, dividing would give
        // 10.0076. An entry equal to the value shown at build time takes builtFrom instead and
        // stores 10 again.
        if (shown == b.slider->Constrain(Shown(b.builtFrom, b.scale))) stored = b.builtFrom;
        else stored = shown / b.scale;
        if (b.dbl != nullptr) *b.dbl = SettingsKeyLimits::Clamp(b.key, stored);
        else
        {
            // ClampInt rounds, so 2.7 must lose its fraction here to store 2 and not 3.
            if (b.mode == IntStore::Truncate) stored = std::trunc(stored);
            *b.integer = SettingsKeyLimits::ClampInt(b.key, stored);
        }
        // A value the key's range cut is shown as stored, so the page never
        // shows what the copy does not hold.
        const double now = b.dbl != nullptr ? *b.dbl : (double) *b.integer;
        // Rounding leads here too: with scale 1, an entry of 2.6 in a Round field stores 3 and the
        // slider then shows 3.
        if (now != stored) b.slider->SetValue(Shown(now, b.scale));
        return true;
    }
    return false;
}

bool FieldBindings::OnRadio(MyBaseComp* source, int index, bool state)
{
    for (auto& b : buttons)
    {
        if (static_cast<MyBaseComp*>(b.row) != source) continue;
        // A negative index names no button; it counts as handled but stores nothing.
        if (index < 0) return true;
        if (b.group)
        {
            // A button going off is passed over, so it cannot overwrite the index of the one going
            // on.
            if (state) *b.fields[0] = SettingsKeyLimits::ClampInt(b.key, index);
        }
        else if (index < (int) b.fields.size())
            *b.fields[(size_t) index] = state ? 1 : 0;
        return true;
    }
    return false;
}

void FieldBindings::Combo(MyComboBox& c, const char* key, int& field, std::function<int(int)> toValue)
{
    combos.push_back({ &c, key, &field, std::move(toValue) });
}

bool FieldBindings::OnInt(MyBaseComp* source, int id)
{
    for (auto& b : combos)
    {
        if (static_cast<MyBaseComp*>(b.combo) != source) continue;
        *b.field = SettingsKeyLimits::ClampInt(b.key, b.toValue(id));
        return true;
    }
    return false;
}
