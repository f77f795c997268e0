#pragma once
// The per-axis page pattern: a heading row, then nine axis rows ("Motor X:"
// .. "Motor W:"), each with one or two sliders (and optionally a toggle
// after each slider) bound to elements of nine-element fields. Axes A, B and
// C show their values as stored; the linear axes convert by the page's
// units. The concrete pages say only what their columns are.
// Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/pages/AxisRows.h"
#include "settings/pages/FieldBindings.h"
#include <memory>

class AxisSliderPage : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    /// How a column's value is shown on a linear axis; rotary axes always as stored.
    enum class Conversion { Length, PerLength, LengthPerMinute, Plain };

    struct Column
    {
        const char* key;           // the settings key of the nine-element field
        double* field;             // its first element in the copy
        int* toggleField = nullptr;  // an optional "enforced" toggle after the slider
        int x = 0;
        int unitWidth = 100;
        Conversion conversion = Conversion::Length;
        double lo, hi, interval, step, largeStep, dflt;
        juce::String linearUnit;   // after "mm"/"in"; the whole unit for Plain
        juce::String rotaryUnit;
    };

    AxisSliderPage(Form_Settings* dialog, const juce::String& title, const juce::String& rowPrefix);

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    AxisHeadingRow heading;
    std::unique_ptr<AxisValueRow> rows[9];

protected:
    /// Builds the nine rows with these columns (at most two); call once from the page's constructor.
    void BuildRows(std::initializer_list<Column> columns);
    /// For a page whose two columns are the negative and the positive end of
    /// each row's travel (`neg`, `pos`: their fields in the copy): takes the
    /// change, or refuses one that would put a row's negative end above its
    /// positive end, with its reason ("<negName> of <noun>X would lie above
    /// its <posName>"); the row then keeps both ends as they were. A range
    /// that is none would make every check of a move against it untrue.
    void OnEndChanged(MyBaseComp* source, double value, double* neg, double* pos, const juce::String& negName,
                      const juce::String& posName, const juce::String& noun);
    FieldBindings bindings;

private:
    const juce::String rowPrefix;
};
