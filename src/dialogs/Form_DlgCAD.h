#pragma once
// The DXF and HPGL/PLT import options: units, scale, the origin corner,
// loops, speeds and outputs (first column); 3D or 2D mode with the plane or
// UVW choice, the heights, tabs and tangent knife (second column); and the
// outputs, delay and pause at each change between cutting and travelling
// (third column). The form only edits the record, which belongs to the
// opener and outlives the form.
//
// The choices hang together: tabs and the tangent knife exist only in 2D,
// the plane choice only in 3D, and the safe height only on the XY plane
// without UVW; the form keeps the record consistent with what it shows.
//
// Host window results: OK closes it with 2, Cancel with 1.
//
// Threads: message thread only.
#include "dialogs/ImportOptionsForm.h"
#include "import/ImportCADOptions.h"

class Form_DlgCAD : public ImportOptionsForm
{
public:
    /// The origin corner: five single boxes, values 1 to 5 of `Extents`
    /// (top left, top right, centre, bottom left, bottom right).
    class MyExtentsComponent : public juce::Component, public MyBaseComp
    {
    public:
        MyExtentsComponent();
        MyRadioButton& GetBox(int k) { return boxes[k]; }
        /// Ticks box `extents` (1..5) alone; 0 ticks none.
        void Show(int extents);

    private:
        MyRadioButton boxes[5];
    };

    /// `record` must outlive the form.
    explicit Form_DlgCAD(ImportCADOptions* record);
    ~Form_DlgCAD() override;

    void OnRadioChanged(MyBaseComp* sender, int index, bool state, int count) override;

    /// The check box that edits the record's flag at `field`, or null.
    MyRadioButton* GetCheck(const bool* field) const { return FindCheck(field); }
    /// The slider that edits the record's number at `field`, or null.
    MySlider* GetSlider(const double* field) const { return FindSlider(field); }
    MySlider* GetSlider(const int* field) const { return FindSlider(field); }
    ImportCADOptions& GetRecord() { return *record; }
    MyRadioButton& GetMetric() { return metric; }
    MyRadioButton& GetImperial() { return imperial; }
    MyExtentsComponent& GetExtents() { return extents; }
    /// "3D", "2D" and "UVW", "ZXY", "YZX".
    MyRadioButton& GetMode() { return mode; }
    MyRadioButton& GetPlanes() { return planes; }

private:
    void BuildColumn1();
    void BuildColumn2();
    void BuildColumn3();
    void AddEventGroup(const char* heading, ImportEventGroup& group);
    void AddDoubleSlider(int column, int x, const char* caption, double minimum, double maximum, double interval,
                         double step, double largeStep, double defaultValue, double* field);
    void Normalise();
    void OnUnits(bool metricTicked);
    void OnExtents(int k, bool state);
    void OnPlane(int index, bool state);
    /// Shows the record's mode, plane and enabled states (the rules every
    /// change ends with).
    void FollowMode();

    ImportCADOptions* record;
    MyRadioButton metric, imperial, mode, planes;
    MyExtentsComponent extents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_DlgCAD)
};
