#pragma once
// Settings page "30 Control": the emergency-stop and error inputs.
// Message thread only.
#include "settings/pages/SimplePage.h"

class Form_Settings_Control : public SimplePage
{
public:
    explicit Form_Settings_Control(Form_Settings* dialog);
};
