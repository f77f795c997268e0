#pragma once
// The canned-cycle state: the active cycle code and the 13 word values a
// drilling cycle or spiral pocket keeps between lines, so that a following
// line with only new X and Y words repeats the cycle there. The dispatcher
// fills it (CycleExec::ExecCannedCycle) and any other move empties it; the
// cycle handlers read it.

struct CannedCycleState
{
    /// Positions of the values, by the word that fills them.
    enum Value { X, Y, Z, I, J, K, P, Q, R, D, E, H, L, valueCount };

    int code = 800;             // G number x 10; 800: no cycle
    double values[valueCount] = {};     // NaN: not given
};
