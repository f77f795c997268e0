#pragma once
// The outputs of extension board 0 or 1. Message thread only.
#include "gui/panels/Comp_ValueIOExt.h"

class Comp_ValueIOExtOut : public Comp_ValueIOExt
{
public:
    explicit Comp_ValueIOExtOut(int extension) : Comp_ValueIOExt(extension, true) {}
};
