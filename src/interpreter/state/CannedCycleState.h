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

// A boring cycle with manual retract (G88) stopped at the bottom of a hole,
// spindle off, for the operator to take the tool out by hand. The rest of its
// line runs when the program goes on: from where the tool then is, up to the
// clear level, the spindle as it was, and the holes still to come. Kept apart
// from the cycle's values, which later lines may repeat.
struct CycleResume
{
    bool pending = false;
    int line = -1;
    int code = 800;
    double values[CannedCycleState::valueCount] = {};
    double x = 0.0, y = 0.0;            // the hole, in the cycle's coordinates
    double rLevel = 0.0, clearLevel = 0.0;
    bool machine = false;
    int holesLeft = 0;
    int spindle = 0;                    // the spindle state before the cycle
};
