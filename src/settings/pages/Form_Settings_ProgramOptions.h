#pragma once
// Settings page "50 Program Options": default speeds (length per minute),
// the folders searched for subroutines and the programs G-code may run.
// Message thread only.
#include "settings/pages/SimplePage.h"
#include "settings/widgets/MyTextEditor.h"
#include "settings/widgets/MyTextMulti.h"

class Form_Settings_ProgramOptions : public SimplePage
{
public:
    explicit Form_Settings_ProgramOptions(Form_Settings* dialog);

    void OnTextChanged(MyBaseComp* source, const juce::String& text) override;

    MyTextMulti* folders = nullptr;
    MyTextEditor* whitelist = nullptr;
};
