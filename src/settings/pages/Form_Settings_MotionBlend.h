#pragma once
// Settings page "202 Motion:Blend": CAM tolerance, how blending treats
// backlash, and per axis group (XYZ, ABC, UVW) the blend tolerance and the
// join and break angles (stored in radians, shown in degrees).
// Message thread only.
#include "settings/pages/AxisRows.h"
#include "settings/pages/SimplePage.h"

class Form_Settings_MotionBlend : public SimplePage
{
public:
    explicit Form_Settings_MotionBlend(Form_Settings* dialog);
};
