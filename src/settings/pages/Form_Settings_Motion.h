#pragma once
// Settings page "20 Motion": the machine's speed and acceleration limits;
// the speed is shown per minute. Message thread only.
#include "settings/pages/SimplePage.h"

class Form_Settings_Motion : public SimplePage
{
public:
    explicit Form_Settings_Motion(Form_Settings* dialog);
};
