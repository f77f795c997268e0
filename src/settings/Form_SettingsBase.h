#pragma once
// The base of every settings page: its title and the etched rule under it,
// the working copy of the settings record it edits, the unit helpers, and
// the standard row layout. Pages derive from this and MyBaseComp::Listener,
// own their widgets as members, add them in display order and write every
// change into the copy at once; building a page writes nothing.
//
// Layout: values start at x = 150 (plus a widget's indent); rows follow one
// another with an 11 px gap (6 px after a MyLabel heading); a widget with
// preferred width 0 fills the row; unit labels sit 4 px before the value's
// right end. The page's height becomes the rows' total, so the dialog's page
// area can scroll over exactly the rows.
//
// Threads: message thread only.
#include "settings/widgets/MySeparatorH.h"
#include <juce_gui_basics/juce_gui_basics.h>

struct SettingsData;
class Form_Settings;

class Form_SettingsBase : public juce::Component
{
public:
    Form_SettingsBase(Form_Settings* dialog, const juce::String& title);
    ~Form_SettingsBase() override;

    /// The copy's units are inches.
    bool InInches() const;
    /// "in" when the copy's units are inches, else "mm".
    juce::String UnitText() const;
    /// Millimetres to the shown unit, and back.
    double ToDisplay(double value) const;
    double FromDisplay(double value) const;
    /// Lays the rows out again (after rows were shown or hidden).
    void Relayout() { resized(); }

    void resized() override;

    /// The total height that rows and gaps may use; rows past it get no height.
    static constexpr int kHeightBudget = 2967;

protected:
    Form_Settings* dialog;
    SettingsData* settings;
    juce::Label title;
    MySeparatorH titleRule;
};
