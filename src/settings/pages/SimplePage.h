#pragma once
// A settings page whose widgets are all bound through FieldBindings: sliders,
// toggles and radio groups, each standing for one field of the copy. The
// concrete pages only build their widgets in order.
// Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/pages/FieldBindings.h"
#include "settings/widgets/MyComboBox.h"
#include <memory>
#include <vector>

class SimplePage : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    SimplePage(Form_Settings* dialog, const juce::String& title) : Form_SettingsBase(dialog, title) {}

    void OnDoubleChanged(MyBaseComp* source, double value) override { bindings.OnDouble(source, value); }
    void OnIntChanged(MyBaseComp* source, int id) override { bindings.OnInt(source, id); }
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int) override
    {
        bindings.OnRadio(source, index, state);
    }

protected:
    /// Adds `c` as the next row; a widget of the family reports to this page.
    template <class C>
    C& Row(std::unique_ptr<C> c)
    {
        C& ref = *c;
        addAndMakeVisible(ref);
        if (auto* w = dynamic_cast<MyBaseComp*>(&ref)) w->SetListener(this);
        owned.push_back(std::move(c));
        return ref;
    }
    /// A slider row (preferred width 150) bound to a double or int field.
    template <class F>
    MySlider& SliderRow(const juce::String& caption, const juce::String& unit, double lo, double hi, double interval,
                        double step, double large, double dflt, const char* key, F& field, double scale = 1.0,
                        FieldBindings::IntStore mode = FieldBindings::IntStore::Round)
    {
        auto& s = Row(std::make_unique<MySlider>());
        s.SetCaption(caption);
        s.SetUnit(unit);
        s.preferredWidth = 150;
        s.SetRange(lo, hi, interval, step, large, dflt);
        if constexpr (std::is_same<F, int>::value) bindings.Slider(s, key, field, scale, mode);
        else bindings.Slider(s, key, field, scale);
        return s;
    }
    /// A row of buttons 'texts' each `width` wide: a radio group for `key`, or toggles for `fields`.
    MyRadioButton& GroupRow(const juce::String& caption, std::initializer_list<const char*> texts, int width,
                            const char* key, int& field);
    MyRadioButton& ToggleRow(const juce::String& caption, std::initializer_list<const char*> texts, int width,
                             std::vector<int*> fields, bool onWhenNonZero = false);
    /// A pin choice 80 wide: "---" (id 10), then pin p with id p + 10; stores id - 10, 0 for "---".
    MyComboBox& PinRow(const juce::String& caption, std::initializer_list<int> pinNumbers, const char* key, int& field);
    void SeparatorRow();
    void HeadingRow(const juce::String& text);
    /// The scale of a linear length in the page's unit.
    double LengthScale() const { return ToDisplay(1.0); }

    FieldBindings bindings;
    std::vector<std::unique_ptr<juce::Component>> owned;
};
