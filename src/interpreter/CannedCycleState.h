#pragma once
// STAND-IN for the canned-cycle state: its code and the 13 values a cycle
// keeps between lines. The cycle handlers that use them come later.

struct CannedCycleState
{
    int code = 800;
    double values[13] = {};
};
