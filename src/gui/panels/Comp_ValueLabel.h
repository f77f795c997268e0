#pragma once
// A caption-only row: a heading between the value rows.
#include "gui/panels/Comp_BaseValue.h"

class Comp_ValueLabel : public Comp_BaseValue
{
public:
    Comp_ValueLabel()
    {
        captionLabel.setFont(captionFont.boldened().withHeight(captionFont.getHeight() + 2.0f));
        SetValueText({});
    }
};
