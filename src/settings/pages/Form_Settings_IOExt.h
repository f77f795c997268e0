#pragma once
// Settings page "403 Input/Output:I2C, TX, Enc, RC": the I2C, TX, auxiliary
// encoder, RC-servo and extension-bus parameters. Message thread only.
#include "settings/pages/SimplePage.h"

class Form_Settings_IOExt : public SimplePage
{
public:
    explicit Form_Settings_IOExt(Form_Settings* dialog);
};
