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
#include "dialogs/ImportOptionsForm.h"
#include "import/gerber/ImportGerberOptions.h"

class Form_DlgGerber : public ImportOptionsForm
{
public:
    /// `record` must outlive the form.
    explicit Form_DlgGerber(ImportGerberOptions* record);
    ~Form_DlgGerber() override;

    void OnRadioChanged(MyBaseComp* sender, int index, bool state, int count) override;

    /// The check box that edits `field` (one button), or null.
    MyRadioButton* GetCheck(bool ImportGerberOptions::*field) const;
    /// The slider that edits `field`, or null.
    MySlider* GetSlider(double ImportGerberOptions::*field) const;
    MySlider* GetSlider(int ImportGerberOptions::*field) const;

private:
    void BuildColumn1();
    void BuildColumn2();
    void BuildColumn3();
    void AddCheck(int column, int x, const char* caption, const char* text, int width,
                  bool ImportGerberOptions::*field, bool sameRow = false);
    void AddDoubleSlider(int column, int x, const char* caption, double minimum, double maximum, double interval,
                         double step, double largeStep, double defaultValue, double ImportGerberOptions::*field);
    void AddIntSlider(int column, int x, const char* caption, double minimum, double maximum, double defaultValue,
                      int ImportGerberOptions::*field);
    void AddPadKinds(int column, int x, int secondX, bool ImportGerberOptions::*const fields[5]);
    void FollowPads();

    ImportGerberOptions* record;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_DlgGerber)
};
