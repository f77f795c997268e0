#pragma once
// Settings page "204 Motion:Advanced": cycle time, buffer sizes, read-ahead
// and curve tolerance. Counts are stored truncated and never converted.
// Message thread only.
#include "settings/pages/SimplePage.h"

class Form_Settings_MotionAdvanced : public SimplePage
{
public:
    explicit Form_Settings_MotionAdvanced(Form_Settings* dialog);
};
