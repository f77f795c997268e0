#pragma once
// Settings page "502 Program Options:Measure": the tool sensors' input pins
// and the probing geometry (all lengths). Message thread only.
#include "settings/pages/SimplePage.h"
#include "settings/pages/TripleRow.h"

class Form_Settings_ProgramOptionsMeasure : public SimplePage
{
public:
    explicit Form_Settings_ProgramOptionsMeasure(Form_Settings* dialog);
};
