// The drilling and boring cycles G73, G81, G82, G83, G85, G86, G88, G89: each
// hole is a rapid over it, a rapid down to the R level, the cycle's own feeds,
// dwells and retracts down to the bottom and back, and a rapid to the clear
// level (the start height with G98 when that is above R, else R). All levels
// are program units, in the coordinates of the cycle's words. G88 stops the
// program at each hole's bottom for a retract by hand; the rest of its line
// runs when the program goes on.
#include "interpreter/exec/cycles/CycleExec.h"
#include "interpreter/state/CannedCycleState.h"
#include "interpreter/exec/cycles/CycleTrack.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/LineExecWords.h"
#include "interpreter/exec/HandlerCaller.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Interpreter
{
namespace
{
using V = CannedCycleState;

// A peck depth so small that a hole takes more pecks than this, or a repeat
// count above it, is refused before the first move: it would flood the
// planner or never end.
constexpr double maxPasses = 10000.0;

bool IsSet(double v) { return AxisVec::IsSetValue(v); }

int CheckDrillingWords(const InterpState& state, ErrorRecorder& errors, int code, const double* values)
{
    const ModalState& modal = state.modal;
    char name[16];
    std::snprintf(name, sizeof(name), "G%d", code / 10);
    auto fail = [&errors](const char* format, const char* a, const char* b = "") {
        return errors.SetError(1, "Cmd_CycleDrilling", true, format, a, b);
    };
    if (modal.feedMode != 0) return fail("Feed mode %s in not valid with %s", modal.feedMode == 1 ? "G93" : "G95", name);
    if (modal.plane != 0) return fail("Cycle is invalid in %s plane", modal.plane == 2 ? "ZX" : "YZ");
    if (!IsSet(values[V::Z])) return fail("Cycle is invalid without %s word", "Z");
    if (!IsSet(values[V::R])) return fail("Cycle is invalid without %s word", "R");
    // In G91 the bottom is Z below the R level, so only its sign says whether
    // the bottom lies above R.
    const double depth = modal.distanceMode == 1 ? values[V::Z] : values[V::Z] - values[V::R];
    if (depth > 0.0) return fail("Cycle is invalid when %s is less than %s", "R", "Z");
    if (code == 730 || code == 830)
    {
        // Pecks run from the R level down to the bottom.
        const double Q = values[V::Q];
        if (!IsSet(Q)) return fail("Cycle is invalid without %s word", "Q");
        if (Q != 0.0 && -depth / std::fabs(Q) > maxPasses) return fail("Cycle value %s is out of range", "Q");
    }
    if (IsSet(values[V::L]) && values[V::L] > maxPasses) return fail("Cycle value %s is out of range", "L");
    return 0;
}
}

// One hole at the tracked X, Y: everything between the R level and the bottom.
int CycleExec::DrillHole(int line, int code, const double* values, CycleTrack& track, double bottom)
{
    const double P = values[V::P];
    const double peck = std::fabs(values[V::Q]);
    auto feed = [&](double z) { return z == track.z ? 0 : Cmd_CycleLevelMove(line, track, z); };
    auto rapid = [&](double z) { return z == track.z ? 0 : Cmd_CycleLevelRapid(line, track, z); };
    auto dwell = [&]() { return IsSet(P) ? CycleDwell(line, P) : 0; };
    int rc = 0;
    switch (code)
    {
        case 730: case 830:
        {
            // Chip breaking (G73) backs off a tenth of the peck; peck drilling
            // (G83) clears the chips back at the R level.
            // The pecks are counted before the first: stepping a level down
            // by the peck collects rounding (in inches 0.1 - 5 x 0.06 lands a
            // hair above -0.2), and a last peck that ends on the bottom
            // would be fed twice. A depth within a millionth of a peck of a
            // whole number of pecks is that number.
            const double top = track.z;
            const double ratio = peck > 0.0 ? (top - bottom) / peck : 0.0;
            const int pecks = ratio > 0.0 ? (int) std::ceil(ratio - 1e-6) : 0;
            for (int k = 1; rc == 0 && k < pecks; ++k)
            {
                const double level = top - k * peck;
                rc = feed(level);
                if (rc == 0) rc = rapid(code == 730 ? level + peck / 10.0 : track.rLevel);
            }
            if (rc == 0) rc = feed(bottom);
            if (rc == 0) rc = dwell();
            return rc;
        }
        case 810: return feed(bottom);
        case 820: rc = feed(bottom); return rc == 0 ? dwell() : rc;
        case 850: case 890:
            rc = feed(bottom);
            if (rc == 0) rc = dwell();
            return rc == 0 ? feed(track.rLevel) : rc;
        case 860: case 880:
            // G86 rapids out turning; G88 leaves the tool at the bottom for
            // the operator (the caller stops the program there).
            rc = feed(bottom);
            if (rc == 0) rc = dwell();
            if (rc == 0) rc = CycleSpindle(line, 0);
            if (rc == 0 && code == 860) rc = rapid(track.rLevel);
            return rc;
        default: return errors.SetError(1, "Cmd_CycleDrilling", true, "Unexpected");
    }
}

int CycleExec::Cmd_CycleDrilling(int line, const CannedCycleState& cycle, bool machine)
{
    const int code = cycle.code;
    const double* values = cycle.values;
    InterpState& st = state;
    st.modal.motionMode = code;
    if (const int rc = CheckDrillingWords(state, errors, code, values)) return rc;
    const double L = values[V::L];
    const int repeats = IsSet(L) ? std::max(1, LineExecWords::RoundToInt(L)) : 1;

    CycleTrack track;
    track.machine = machine;
    if (const int rc = Cmd_CycleFirst(line, values, track)) return Pass("Cmd_CycleDrilling", rc);
    return Pass("Cmd_CycleDrilling", DrillHoles(line, code, values, track, repeats, st.modal.spindle));
}

int CycleExec::DrillHoles(int line, int code, const double* values, CycleTrack& track, int holes, int spindle)
{
    InterpState& st = state;
    for (int n = 0; n < holes; ++n)
    {
        int rc = Cmd_CycleStart(line, values, track);
        if (rc == 0 && track.z != track.rLevel) rc = Cmd_CycleLevelRapid(line, track, track.rLevel);
        const double bottom = values[V::Z] + (st.modal.distanceMode == 1 ? track.z : 0.0);
        if (rc == 0) rc = DrillHole(line, code, values, track, bottom);
        // The manual retract: the program stops here, and the rest of the
        // line waits for it to go on (ResumeCycle).
        if (rc == 0 && code == 880) return StopForManualRetract(line, code, values, track, holes - n - 1, spindle);
        if (rc == 0 && track.z != track.clearLevel) rc = Cmd_CycleLevelRapid(line, track, track.clearLevel);
        // The boring cycles stop the spindle at the bottom; out of the hole it
        // turns again as before, so the next hole is not cut standing still.
        if (rc == 0 && code == 860 && spindle != 0) rc = CycleSpindle(line, spindle);
        if (rc != 0) return rc;
    }
    return 0;
}

int CycleExec::StopForManualRetract(int line, int code, const double* values, const CycleTrack& track, int holesLeft,
                                    int spindle)
{
    InterpCommand pause = InterpCommand::Make(CmdPause, line);
    pause.i[0] = 0;
    if (const int rc = handlers.CallHandler(pause)) return rc;
    CycleResume& r = state.cycleResume;
    r.pending = true;
    r.line = line;
    r.code = code;
    std::copy(values, values + CannedCycleState::valueCount, r.values);
    r.x = track.x;
    r.y = track.y;
    r.rLevel = track.rLevel;
    r.clearLevel = track.clearLevel;
    r.machine = track.machine;
    r.holesLeft = holesLeft;
    r.spindle = spindle;
    return 0;
}

// The tool may have been moved by hand meanwhile (the interpreter's position
// is the machine's again after the stop): it goes up from where it is now,
// over the hole, to the clear level.
int CycleExec::ResumeCycle()
{
    const CycleResume r = state.cycleResume;
    state.cycleResume.pending = false;
    if (!r.pending) return 0;
    CycleTrack track;
    track.machine = r.machine;
    track.x = r.x;
    track.y = r.y;
    track.z = CurrentProgramPosition(r.machine).Z();
    track.rLevel = r.rLevel;
    track.clearLevel = r.clearLevel;
    int rc = track.z != track.clearLevel ? Cmd_CycleLevelRapid(r.line, track, track.clearLevel) : 0;
    if (rc == 0 && r.spindle != 0) rc = CycleSpindle(r.line, r.spindle);
    if (rc == 0) rc = DrillHoles(r.line, r.code, r.values, track, r.holesLeft, r.spindle);
    return Pass("Cmd_CycleDrilling", rc);
}
}
