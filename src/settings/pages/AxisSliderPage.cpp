/*
 * Fills nine axis rows from a page's column descriptions and carries their changes into the
 * settings copy. BuildRows gives each column a slider with unit, range and scale and binds it to
 * element i of the column's field. Later changes arrive through the listener methods and go to the
 * bindings, which find the field by the widget. OnEndChanged wraps that path for pages whose two
 * columns must stay in order.
 */
#include "settings/pages/AxisSliderPage.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "core/Units.h"

AxisSliderPage::AxisSliderPage(Form_Settings* owner, const juce::String& titleText, const juce::String& prefix)
    : Form_SettingsBase(owner, titleText), rowPrefix(prefix)
{
    addAndMakeVisible(heading);
}

void AxisSliderPage::BuildRows(std::initializer_list<Column> columns)
{
    const bool inch = Units::IsInch(settings->units);
    const juce::String degree = juce::String::fromUTF8("\xc2\xb0");
    for (int i = 0; i < 9; ++i)
    {
        auto& row = rows[i];
        row = std::make_unique<AxisValueRow>(rowPrefix + Axis::LetterText(i) + ":");
        const bool rotary = Axis::IsRotary(i);
        int k = 0;
        for (const Column& c : columns)
        {
            MySlider& s = row->UseSlider(k, c.x, c.unitWidth, this);
            double scale = 1.0;
            juce::String unit;
            // In inch mode 25.4 mm shows as 1, 100 steps per mm as 2540 per inch, and 10 mm/s as
            // 600 / 25.4 = 23.6 in/min. LengthScale is 1 for a rotary axis, which leaves only the
            // factor 60.
            switch (c.conversion)
            {
            case Conversion::Length: scale = AxisUnits::LengthScale(i, inch); break;
            case Conversion::PerLength: scale = 1.0 / AxisUnits::LengthScale(i, inch); break;
            case Conversion::LengthPerMinute: scale = AxisUnits::LengthScale(i, inch) * 60.0; break;
            case Conversion::Plain: break;
            }
            if (c.conversion == Conversion::Plain) unit = rotary ? c.rotaryUnit : c.linearUnit;
            else if (c.conversion == Conversion::PerLength) unit = rotary ? c.rotaryUnit : c.linearUnit + UnitText();
            else unit = rotary ? degree + c.rotaryUnit : UnitText() + c.linearUnit;
            s.SetUnit(unit);
            s.preferredWidth = 150;
            s.SetRange(c.lo, c.hi, c.interval, c.step, c.largeStep, c.dflt);
            bindings.Slider(s, c.key, c.field[i], scale);
            if (c.toggleField != nullptr)
                bindings.Toggles(row->UseToggle(k, "", c.x + 170, 25, 25, this), { &c.toggleField[i] }, true);
            ++k;
        }
        addAndMakeVisible(*row);
    }
}

void AxisSliderPage::OnDoubleChanged(MyBaseComp* source, double value)
{
    bindings.OnDouble(source, value);
}

void AxisSliderPage::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    bindings.OnRadio(source, index, state);
}

void AxisSliderPage::OnEndChanged(MyBaseComp* source, double value, double* neg, double* pos,
                                  const juce::String& negName, const juce::String& posName, const juce::String& noun)
{
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 2; ++k)
        {
            MySlider& slider = rows[i]->slider[k];
            if (source != &slider) continue;
            const double wasNeg = neg[i], wasPos = pos[i];
            // Stores first and compares afterwards, because only then are units and range applied.
            // With ends -10 and 200, an entry of 250 for the lower end is stored, found above 200
            // and put back to -10; equal ends pass. The qualified call keeps an override of
            // OnDoubleChanged that leads here from recursing.
            AxisSliderPage::OnDoubleChanged(source, value);
            if (!(neg[i] > pos[i])) return;
            neg[i] = wasNeg;
            pos[i] = wasPos;
            // Repeats the scale of Conversion::Length, so both columns must use that conversion.
            const double scale = AxisUnits::LengthScale(i, Units::IsInch(settings->units));
            slider.SetValue(FieldBindings::Shown(k == 0 ? wasNeg : wasPos, scale));
            slider.RefuseEntry(negName + " of " + noun + Axis::LetterText(i) + " would lie above its " + posName);
            return;
        }
    AxisSliderPage::OnDoubleChanged(source, value);
}
