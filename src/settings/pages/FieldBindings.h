#pragma once
// Which field of the settings copy each widget of a page stands for, and how
// a value is shown: shown = stored x scale (inch lengths 1/25.4, steps per
// inch 25.4, per minute 60, degrees for radians). A page owns one list,
// fills its widgets through it while being built (writing nothing), and
// hands every user change to it.
//
// Every stored value is kept inside its key's range (SettingsKeyLimits), so
// an inch value typed at the top of a slider never stores a millimetre
// value the next load would cut. A slider set back to the value it showed
// when the page was built stores the value it was built from, so showing a
// value and setting it again never changes it through the display's rounding.
//
// Threads: message thread only. The list holds pointers into the copy and
// the page's widgets; it lives as long as the page.
#include "core/Axis.h"
#include "core/Units.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include <functional>
#include "settings/widgets/MySlider.h"
#include <string>
#include <vector>

class FieldBindings
{
public:
    enum class IntStore { Round, Truncate };

    /// A slider showing a double field. `key` names the field's settings key.
    void Slider(MySlider& s, const char* key, double& field, double scale = 1.0);
    /// A slider showing an int field (never converted by units unless scale says so).
    void Slider(MySlider& s, const char* key, int& field, double scale = 1.0, IntStore mode = IntStore::Round);
    /// Independent toggles; toggle k stands for `fields[k]` (on when equal to 1,
    /// or non-zero with `onWhenNonZero`) and stores 1 or 0.
    void Toggles(MyRadioButton& r, std::vector<int*> fields, bool onWhenNonZero = false);
    /// A radio group: button k on when the field is k; turning k on stores k.
    void Group(MyRadioButton& r, const char* key, int& field);

    /// A choice box: a pick of item `id` stores `toValue(id)` (inside the key's range).
    void Combo(MyComboBox& c, const char* key, int& field, std::function<int(int)> toValue);

    /// Handles a user change; false when `source` is none of the bound widgets.
    bool OnDouble(MyBaseComp* source, double shown);
    bool OnRadio(MyBaseComp* source, int index, bool state);
    bool OnInt(MyBaseComp* source, int id);

    /// The value a slider shows for a stored value.
    static double Shown(double stored, double scale) { return stored * scale; }

private:
    struct SliderBinding
    {
        MySlider* slider;
        std::string key;
        double* dbl;
        int* integer;
        double scale;
        IntStore mode;
        double builtFrom;
    };
    struct ButtonBinding
    {
        MyRadioButton* row;
        std::string key;
        std::vector<int*> fields;  // one per toggle, or the group's one field
        bool group;
    };
    std::vector<SliderBinding> sliders;
    std::vector<ButtonBinding> buttons;
    struct ComboBinding
    {
        MyComboBox* combo;
        std::string key;
        int* field;
        std::function<int(int)> toValue;
    };
    std::vector<ComboBinding> combos;
};

namespace AxisUnits
{
/// The scale of a length of `axis` (1/25.4 for a linear axis in inch mode;
/// the rotary axes A, B, C are degrees, never converted).
inline double LengthScale(int axis, bool inch) { return inch && Axis::IsLinear(axis) ? 1.0 / Units::MmPerInch : 1.0; }
}
