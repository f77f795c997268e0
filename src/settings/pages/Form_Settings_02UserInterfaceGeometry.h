#pragma once
// Settings page "022 User interface: Geometry": how the 3D view draws the
// machine's axes (scene rotation and mirroring, linked axis groups, each
// group's axes, origin and orientation), with four presets. Angles are shown
// in degrees and stored in radians. Message thread only.
#include "settings/pages/SimplePage.h"
#include "settings/pages/TripleRow.h"

class Form_Settings_02UserInterfaceGeometry : public SimplePage
{
public:
    /// Three rotation sliders, each with its mirror toggle on its right.
    class MySliderWithRadioButton3 : public juce::Component, public MyBaseComp
    {
    public:
        MySliderWithRadioButton3(const juce::String& caption, MyBaseComp::Listener* l);
        void resized() override;
        MyRadioButton mirror[3];
        MySlider rotation[3];
    };

    explicit Form_Settings_02UserInterfaceGeometry(Form_Settings* dialog);

    void OnIntChanged(MyBaseComp* source, int id) override;
    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    MyComboBox* preset = nullptr;
    MySliderWithRadioButton3* rotate = nullptr;
    MyRadioButton* link = nullptr;
    MyRadioButton* axes[3] = {};
    TripleRow<MySlider>* origin[3] = {};
    TripleRow<MySlider>* orientation[3] = {};

private:
    void ApplyPreset(int id);
    void ShowAll();
};
