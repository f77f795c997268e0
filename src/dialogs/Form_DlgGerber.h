#pragma once
// The Gerber import options: feeds and heights, the board size and mirror,
// the outputs, which copper elements are used, and the passes (marking and
// drilling pads, the cutting path, clearing copper). The form only edits the
// record, which belongs to the opener and outlives the form.
//
// "Holes" can be chosen only while "Pads" is: pads left out take their holes
// with them.
//
// Host window results: OK closes it with 2, Cancel with 1.
//
// Threads: message thread only.
#include "import/gerber/ImportGerberOptions.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySeparatorV.h"
#include "settings/widgets/MySlider.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class Form_DlgGerber : public juce::Component, public MyBaseComp::Listener, public juce::Button::Listener
{
public:
    /// `record` must outlive the form.
    explicit Form_DlgGerber(ImportGerberOptions* record);
    ~Form_DlgGerber() override;

    void OnDoubleChanged(MyBaseComp* sender, double value) override;
    void OnRadioChanged(MyBaseComp* sender, int index, bool state, int count) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    /// The check box that edits `field` (one button), or null.
    MyRadioButton* GetCheck(bool ImportGerberOptions::*field) const;
    /// The slider that edits `field`, or null.
    MySlider* GetSlider(double ImportGerberOptions::*field) const;
    MySlider* GetSlider(int ImportGerberOptions::*field) const;
    juce::TextButton& GetOkButton() { return okButton; }
    juce::TextButton& GetCancelButton() { return cancelButton; }

private:
    struct Place
    {
        juce::Component* component;
        int x, width, height;
        bool sameRow;
    };
    struct Check { MyRadioButton* widget; bool ImportGerberOptions::*field; };
    struct DoubleSlider { MySlider* widget; double ImportGerberOptions::*field; };
    struct IntSlider { MySlider* widget; int ImportGerberOptions::*field; };

    void BuildColumn1();
    void BuildColumn2();
    void BuildColumn3();
    void AddCheck(int column, int x, const char* caption, const char* text, int width,
                  bool ImportGerberOptions::*field, bool sameRow = false);
    MySlider& AddSlider(int column, int x, const char* caption, double minimum, double maximum, double interval,
                        double step, double largeStep, double defaultValue);
    void AddDoubleSlider(int column, int x, const char* caption, double minimum, double maximum, double interval,
                         double step, double largeStep, double defaultValue, double ImportGerberOptions::*field);
    void AddIntSlider(int column, int x, const char* caption, double minimum, double maximum, double defaultValue,
                      int ImportGerberOptions::*field);
    void AddLabel(int column, int x, const char* text);
    void AddRule(int column, int x);
    void AddPadKinds(int column, int x, int secondX, bool ImportGerberOptions::*const fields[5]);
    void FollowPads();
    /// Lays the columns out; returns the height the dialog needs.
    int Layout(bool apply);
    void CloseWindow(int result);

    ImportGerberOptions* record;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_DlgGerber)
};
