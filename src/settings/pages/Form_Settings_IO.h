#pragma once
// Settings page "40 Input/Output": the inversion of every controller input,
// output, limit input and jog input. Message thread only.
#include "settings/pages/AxisRows.h"
#include "settings/pages/SimplePage.h"

class Form_Settings_IO : public SimplePage
{
public:
    explicit Form_Settings_IO(Form_Settings* dialog);

private:
    void InvertRow(const juce::String& caption, int& field);
};
