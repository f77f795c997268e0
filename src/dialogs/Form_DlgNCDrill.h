#pragma once
// The drill-file import options. Before its widgets are built the form reads
// the record's file in detect-only mode and puts the detected units, zero
// suppression and digit format into the record; the user then sees and may
// correct them. The form only edits the record, which belongs to the opener
// and outlives the form.
//
// Host window results: OK closes it with 2 (the opener copies the record into
// the settings and imports), Cancel with 1 (the opener drops the record).
//
// Threads: message thread only (detection reads the file on it).
#include "dialogs/ImportOptionsForm.h"
#include "import/drill/ImportNCDrillOptions.h"
#include <array>

class Form_DlgNCDrill : public ImportOptionsForm
{
public:
    /// `record` must outlive the form.
    explicit Form_DlgNCDrill(ImportNCDrillOptions* record);
    ~Form_DlgNCDrill() override;

    void OnRadioChanged(MyBaseComp* sender, int index, bool state, int count) override;

    enum Slider { Feed, Plunge, Safe, Start, Cut, SizeX, SizeY, sliderCount };
    enum Zero { KeepBoth, SuppressLeading, SuppressTrailing };
    MySlider& GetSlider(Slider s) { return sliders[(size_t) s]; }
    MyRadioButton& GetToolChange() { return toolChange; }
    MyRadioButton& GetMirror() { return mirror; }
    MyRadioButton& GetUnits() { return units; }
    /// Row 0 holds "2:3", "2:4", "2:5"; row 1 "4:2", "4:3", "4:4".
    MyRadioButton& GetFormatRow(int row) { return formats[(size_t) row]; }
    /// The row of the detected format when it is none of the six (one
    /// button, "3:3" say); empty otherwise.
    MyRadioButton& GetOtherFormat() { return otherFormat; }
    bool HasOtherFormat() const { return otherFormat.GetButtonCount() > 0; }
    MyRadioButton& GetZero(Zero z) { return zeros[(size_t) z]; }

private:
    void Build();
    double* SliderField(int index);
    void ShowZeros();
    void PlaceRows();

    ImportNCDrillOptions* record;
    std::array<MySlider, sliderCount> sliders;
    MyRadioButton toolChange, mirror, units;
    std::array<MyRadioButton, 2> formats;
    MyRadioButton otherFormat;
    int otherDigits[2] = { 0, 0 };
    std::array<MyRadioButton, 3> zeros;
    MyLabel unitsLabel, formatLabel, zerosLabel;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_DlgNCDrill)
};
