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
#include "import/ImportCADOptions.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySeparatorV.h"
#include "settings/widgets/MySlider.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class Form_DlgCAD : public juce::Component, public MyBaseComp::Listener, public juce::Button::Listener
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

    void OnDoubleChanged(MyBaseComp* sender, double value) override;
    void OnRadioChanged(MyBaseComp* sender, int index, bool state, int count) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    /// The check box that edits the record's flag at `field`, or null.
    MyRadioButton* GetCheck(const bool* field) const;
    /// The slider that edits the record's number at `field`, or null.
    MySlider* GetSlider(const double* field) const;
    MySlider* GetSlider(const int* field) const;
    ImportCADOptions& GetRecord() { return *record; }
    MyRadioButton& GetMetric() { return metric; }
    MyRadioButton& GetImperial() { return imperial; }
    MyExtentsComponent& GetExtents() { return extents; }
    /// "3D", "2D" and "UVW", "ZXY", "YZX".
    MyRadioButton& GetMode() { return mode; }
    MyRadioButton& GetPlanes() { return planes; }
    juce::TextButton& GetOkButton() { return okButton; }
    juce::TextButton& GetCancelButton() { return cancelButton; }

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

    void BuildColumn1();
    void BuildColumn2();
    void BuildColumn3();
    void AddEventGroup(const char* heading, ImportEventGroup& group);
    MyRadioButton& AddCheck(int column, int x, const char* caption, const char* text, int width, bool* field,
                            bool sameRow = false);
    MySlider& AddSlider(int column, int x, int width, const char* caption, double minimum, double maximum,
                        double interval, double step, double largeStep, double defaultValue, bool sameRow = false);
    void AddDoubleSlider(int column, int x, const char* caption, double minimum, double maximum, double interval,
                         double step, double largeStep, double defaultValue, double* field);
    void AddLabel(int column, int x, const char* text);
    void AddRule(int column, int x);
    void PlaceIn(int column, juce::Component& c, int x, int width, int height, bool sameRow = false);
    void Normalise();
    void OnUnits(bool metricTicked);
    void OnExtents(int k, bool state);
    void OnPlane(int index, bool state);
    /// Shows the record's mode, plane and enabled states (the rules every
    /// change ends with).
    void FollowMode();
    /// Lays the columns out; returns the height the dialog needs.
    int Layout(bool apply);
    void CloseWindow(int result);

    ImportCADOptions* record;
    juce::Label title;
    MySeparatorH topRule, bottomRule;
    MySeparatorV columnRules[2];
    juce::OwnedArray<juce::Component> owned;
    std::vector<Place> columns[3];
    std::vector<Check> checks;
    std::vector<DoubleSlider> doubleSliders;
    std::vector<IntSlider> intSliders;
    MyRadioButton metric, imperial, mode, planes;
    MyExtentsComponent extents;
    MyRadioButton scripts;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_DlgCAD)
};
