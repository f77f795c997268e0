#pragma once
// Settings page "402 Input/Output:Coolant": the mist and flood output pins.
// Message thread only.
#include "settings/pages/SimplePage.h"

class Form_Settings_IOCoolant : public SimplePage
{
public:
    explicit Form_Settings_IOCoolant(Form_Settings* dialog);
};
