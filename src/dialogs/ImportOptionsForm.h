#pragma once
// The frame every import option form shares: a title over a rule, columns of
// widgets stacked row by row, vertical rules between the columns, and under
// a second rule the "Enable Scripts" box with OK and Cancel. A form derived
// from it builds its own widgets, places them in the columns and keeps its
// own rules; the check boxes and sliders it binds to record fields here are
// written back as the user changes them.
//
// Host window results: OK closes it with 2, Cancel with 1.
//
// Threads: message thread only.
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySeparatorV.h"
#include "settings/widgets/MySlider.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class ImportOptionsForm : public juce::Component, public MyBaseComp::Listener, public juce::Button::Listener
{
public:
    ~ImportOptionsForm() override;

    /// Writes a bound slider's value into its field (ints truncated).
    void OnDoubleChanged(MyBaseComp* sender, double value) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    MyRadioButton& GetScripts() { return scripts; }
    juce::TextButton& GetOkButton() { return okButton; }
    juce::TextButton& GetCancelButton() { return cancelButton; }

protected:
    /// `width` is the dialog's width; the columns are 250 pixels apart and
    /// `columnCount` of them (1 to 3) are laid out. `scriptEnabled` is the
    /// record's flag the scripts box edits; it must outlive the form.
    ImportOptionsForm(const juce::String& titleText, int width, int columnCount, bool* scriptEnabled);

    /// Puts `c` (owned elsewhere) in a column, under the previous row or,
    /// with `sameRow`, beside it.
    void PlaceIn(int column, juce::Component& c, int x, int width, int height, bool sameRow = false);
    /// A check box that edits `field`, which must outlive the form.
    MyRadioButton& AddCheck(int column, int x, const char* caption, const char* text, int width, bool* field,
                            bool sameRow = false);
    /// An unbound slider; the caller sets its value and may bind it.
    MySlider& AddSlider(int column, int x, int width, const char* caption, double minimum, double maximum,
                        double interval, double step, double largeStep, double defaultValue, bool sameRow = false);
    void BindSlider(MySlider& slider, double* field);
    void BindSlider(MySlider& slider, int* field);
    void AddLabel(int column, int x, const char* text);
    void AddRule(int column, int x);

    /// Writes a bound check box's state into its field; false when `sender`
    /// is none of them.
    bool StoreCheck(MyBaseComp* sender, bool state);
    /// The scripts box edits the record's flag; true when `sender` was it.
    bool StoreScripts(MyBaseComp* sender, int index, bool state);
    MyRadioButton* FindCheck(const bool* field) const;
    MySlider* FindSlider(const double* field) const;
    MySlider* FindSlider(const int* field) const;

    /// Lays the columns and the frame out; returns the height the dialog
    /// needs for them.
    int Layout(bool apply);
    /// Extra room between the columns and the lower rule.
    int columnFoot = 0;

private:
    struct Place
    {
        juce::Component* component;
        int x, width, height;
        bool sameRow;
    };
    struct Check { MyRadioButton* widget; bool* field; };
    struct DoubleSlider { MySlider* widget; double* field; };
    struct IntSlider { MySlider* widget; int* field; };

    void CloseWindow(int result);

    const int width;
    const int columnCount;
    bool* scriptEnabled;
    juce::Label title;
    MySeparatorH topRule, bottomRule;
    MySeparatorV columnRules[2];
    juce::OwnedArray<juce::Component> owned;
    std::vector<Place> columns[3];
    std::vector<Check> checks;
    std::vector<DoubleSlider> doubleSliders;
    std::vector<IntSlider> intSliders;
    MyRadioButton scripts;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImportOptionsForm)
};
