#pragma once
// A row showing a numbered parameter of the interpreter; a number outside
// the parameter table shows "---". Message thread only.
#include "gui/panels/Comp_BaseValue.h"

class Comp_ValueParam : public Comp_BaseValue
{
public:
    void SetParam(int n) { number = n; }
    void UpdateState() override;
    /// NaN without an interpreter or for a number outside the table.
    static double Read(int number);

private:
    int number = 0;
};
