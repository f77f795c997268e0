#pragma once
// Soft travel limits of one limit set (machine limits on programmed positions,
// or motor limits on the positions the motors reach) and the cuts of move
// records at them. Backlash::CheckMotionLimits picks the set and the ignore
// mode and calls these; they hold no state beyond the limit values they are
// given and the caller's per-axis "stands beyond" flags.
//
// A line that would leave the range is cut to end exactly on the limit; a line
// on an axis that already stands beyond a limit and would move further out is
// cancelled (no motion); moving back inwards is allowed. An arc is ended at
// the first crossing of a limit line in its direction of travel, and its
// linear axes (the plane's normal and A..W) are shortened with it.
//
// A homing move (G38.1) looks for a switch that lies beyond the limit, and
// the machine's count of its position may be anything until it has homed: it
// is not cut at the limits, but it never travels further than the distance
// between the two switches of its axis, the farthest a switch can be from
// anywhere on that axis.
//
// Pure: callable from any thread on records that thread owns.
#include <cstdint>
#include "record/MotionCmdData.h"

class MotionLimits
{
public:
    /// Which limit a cut stopped at: the axis (-1 when unknown) and its side
    /// (-1 negative, +1 positive, 0 when the move only exceeded a span).
    struct Crossing
    {
        int axis = -1;
        int side = 0;
    };

    double neg[9];               ///< negative limit per axis
    double pos[9];               ///< positive limit per axis
    bool negActive[9];           ///< the limit counts only when its Act value is exactly 1
    bool posActive[9];

    /// One limit set from its nine-axis values; a limit counts only when its
    /// Act value is exactly 1.
    static MotionLimits Of(const double* neg, const double* pos, const int* negAct, const int* posAct);

    /// Two-bit ignore mode for rec: bit 0 skips the motor limits, bit 1 the
    /// machine limits. Starts as `ignoreLimits`; a move's `limitCheck` 1 or 2
    /// can widen it. A probing move is checked like any other move: a probe
    /// that does not trip must not drive into the hard stops.
    static int IgnoreMode(const MotionCmd::Data& rec, int ignoreLimits);
    /// Whether the set of `space` is checked under ignore mode `mode`.
    static bool Checked(int space, int mode);
    /// A probing move: the feed move of a probing command.
    static bool IsProbe(const MotionCmd::Data& rec);
    /// A homing move: the probing move of G38.1, which runs until its switch trips.
    static bool IsHoming(const MotionCmd::Data& rec);

    /// Sets (never clears) the per-axis flags of an axis standing beyond a
    /// limit at the position p (nine values).
    void MarkBegin(const double* p, uint8_t* beyondNeg, uint8_t* beyondPos) const;
    /// Lines and rapid moves: cuts or cancels rec; clears the flag of an axis
    /// that ends inside. True when rec was cut or cancelled.
    bool CutLine(MotionCmd::Data& rec, uint8_t* beyondNeg, uint8_t* beyondPos, Crossing* crossing = nullptr) const;
    /// Homing moves: shortens rec so that no axis whose two limits are both
    /// active travels further than its limit span plus twice
    /// `switchHysteresis` (each switch lies that far outside its limit).
    /// True when rec was shortened. The flags are left as they are.
    bool CutHoming(MotionCmd::Data& rec, double switchHysteresis, Crossing* crossing = nullptr) const;
    /// How far a homing move may take axis i: the span between its two limits
    /// plus twice `switchHysteresis`. Negative when either limit is not
    /// active: the axis has no bound.
    double HomingReach(int i, double switchHysteresis) const;
    /// Arcs: ends rec at the first limit crossing, or cancels it whole when
    /// `anyBeyond` (some axis stands beyond some limit). True when cut.
    bool CutArc(MotionCmd::Data& rec, bool anyBeyond, Crossing* crossing = nullptr) const;

private:
    bool CutArcInPlane(MotionCmd::Data& rec, double& keptSweep, double& keptEnd, Crossing& crossing) const;
    bool CutArcLinearAxes(MotionCmd::Data& rec, Crossing& crossing) const;
};
