// The modal setters, the feed rate and the blending mode.
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/state/InterpCommand.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/state/InterpSettings.h"
#include <algorithm>

namespace Interpreter
{
// Stores the value as given, without a range check. The handlers that read a mode later decide
// what it means: Cmd_FeedSpeed, for one, rejects a feedMode other than 0, 1 or 2. An unknown code
// changes nothing and returns an error.
int MachineExec::Cmd_SetModal(int code, int, int value)
{
    ModalState& m = state.modal;
    switch (code)
    {
        case CmdSetUnits: m.units = value; break;
        case CmdSetPlane: m.plane = value; break;
        // Sets the rotary axes as well, so a separate mode for A, B, C holds only if
        // CmdSetDistanceModeABC comes after this code.
        case CmdSetDistanceMode: m.distanceMode = value; m.distanceModeABC = value; break;
        case CmdSetDistanceModeIJK: m.distanceModeIJK = value; break;
        case CmdSetDistanceModeABC: m.distanceModeABC = value; break;
        case CmdSetPolarMode: m.polarMode = value; break;
        case CmdSetCycleReturnMode: m.cycleReturnMode = value; break;
        case CmdSetFeedMode: m.feedMode = value; break;
        case CmdSetFeedOverride: m.feedOverrideEnabled = value; break;
        case CmdSetSpindleOverride: m.spindleOverrideEnabled = value; break;
        case CmdSetPause: m.pauseEnabled = value; break;
        case CmdSetTHC: m.thcEnabled = value; break;
        case CmdSetTransform:
            // The unchanged machine position has another program position now.
            m.transformEnabled = value;
            RefreshWorkPosition();
            break;
        case CmdSetWarp: m.warpEnabled = value; break;
        case CmdSetCustomScripts: m.customScriptsEnabled = value; break;
        case CmdSetLatheMode: m.latheMode = value; break;
        default: return errors.SetError(1, "Cmd_SetModal", true, "Unexpected");
    }
    return 0;
}

int MachineExec::Cmd_FeedSpeed(int, double F)
{
    ModalState& m = state.modal;
    // Written as a negated comparison so that an unset F (NaN) is refused along with zero and
    // negative values.
    if (!(F > 0.0)) return errors.SetError(1, "Cmd_FeedSpeed", true, "Feed rate must be positive");
    switch (m.feedMode)
    {
        // Converted when stored, so a later change of units does not rescale the feed. Each feed
        // mode has its own field, and setting one leaves the other two as they were.
        case 0: m.feedPerMinute = lookup.FromProgramUnits(F); return 0;
        // Not a length, so it is stored without unit conversion.
        case 1: m.feedInverseTime = F; return 0;
        case 2: m.feedPerRevolution = lookup.FromProgramUnits(F); return 0;
        default: return errors.SetError(1, "Cmd_FeedSpeed", true, "Unexpected");
    }
}

int MachineExec::Cmd_BlendMode(int line, int mode, double P, double Q)
{
    ModalState& m = state.modal;
    MotionCmd::Data record;
    record.type = MotionCmd::MotionMode;
    record.line = line;
    if (mode == 1)
    {
        m.blendTolerance = 0.0;
        m.blendMode = 1;
        // The two flags run opposite ways: blendMode 1 in the modal state goes with blend 0 in the
        // record, and 0 with 1.
        record.motionMode.blend = 0;
        record.motionMode.tolerance = 0.0;
    }
    else
    {
        const double* axes = InterpSettings::Current().motionBlendTolerance;
        // A P that is missing, zero or negative selects the largest X, Y, Z setting, taken without
        // unit conversion: 0.01, 0.02 and 0.05 give 0.05.
        m.blendTolerance = AxisVec::IsSetValue(P) && P > 0.0 ? lookup.FromProgramUnits(P)
                                                              : std::max({ axes[0], axes[1], axes[2] });
        // Without Q the earlier camTolerance stays in force.
        if (AxisVec::IsSetValue(Q)) m.camTolerance = lookup.FromProgramUnits(Q);
        m.blendMode = 0;
        record.motionMode.blend = 1;
        record.motionMode.tolerance = m.blendTolerance;
    }
    return Pass("Cmd_BlendMode", emitter.MotionCmd_Process(record));
}
}
