#pragma once
// The inputs of extension board 0 or 1. Message thread only.
#include "gui/panels/Comp_ValueIOExt.h"

class Comp_ValueIOExtIn : public Comp_ValueIOExt
{
public:
    explicit Comp_ValueIOExtIn(int extension) : Comp_ValueIOExt(extension, false) {}
};
