/*
 * Answers parameter reads by copying the current status into a local and picking one field, or one
 * set of nine axes, by enumerator. Nothing is kept between calls, so two successive reads may come
 * from different statuses; values that must match have to come from one call. Words are unsigned,
 * so signed fields arrive as their 32-bit pattern.
 */
#include "controller/ControllerStateParams.h"

AxisVec ControllerState::ParamView::GetAxes(Axes which) const
{
    const ControllerStatus s = state.Snapshot();
    // The last arm is also the fallback: a selector that is not Motor, Machine or Backlash reads
    // the probe positions. The pointer leads into the local snapshot, so the values are copied out
    // before returning.
    const double* from = which == Axes::Motor ? s.motorPos
                       : which == Axes::Machine ? s.machinePos
                       : which == Axes::Backlash ? s.backlashPos : s.probePos;
    AxisVec v;
    // The 9 has to match ControllerStatus::axes. NaN for an unknown position passes through
    // unchanged, so callers must expect it.
    for (int i = 0; i < 9; ++i) v.axis[i] = from[i];
    return v;
}

double ControllerState::ParamView::GetNumber(Number which) const
{
    const ControllerStatus s = state.Snapshot();
    switch (which)
    {
        case Number::Speed:             return s.speed;
        case Number::Accel:             return s.accel;
        case Number::Spindle:           return s.spindle;
        case Number::BufferUse:         return s.bufferUtil;
        case Number::SpindleIndexRpm:   return s.spindleIdxRpm;
        case Number::SpindleEncoderRpm: return s.spindleRpm;
        case Number::HandWheelRpm:      return s.mpgRpm;
        case Number::AuxEncoderRpm:     return s.encRpm;
    }
    // Reached only by a value outside the listed cases. With no default label, compilers can warn
    // when a new enumerator is left out.
    return 0;
}

uint32_t ControllerState::ParamView::GetWord(Word which) const
{
    const ControllerStatus s = state.Snapshot();
    switch (which)
    {
        // Flags convert to exactly 1 or 0.
        case Word::IsInit:              return s.connected;
        case Word::IsValid:             return s.statusValid;
        case Word::Kind:                return (uint32_t) s.kind;
        // Only the maker's controller has a serial worth showing; the
        // simulator's placeholder reads as 0.
        case Word::Serial:              return s.kind == (int32_t) realControllerKind ? (uint32_t) s.serial : 0;
        case Word::Version:             return (uint32_t) s.firmwareVersion;
        case Word::ProbeInput:          return s.probed;
        case Word::BufferFree:          return (uint32_t) s.bufferAvail;
        case Word::BufferEmpty:         return s.bufferEmpty;
        // With no slot executing, -1 becomes 0xFFFFFFFF, not 0, which could be a real slot.
        case Word::SourceIndex:         return (uint32_t) s.sourceIdx;
        case Word::Output:              return (uint32_t) s.outputs;
        case Word::OutputFreq1:         return (uint32_t) s.outFreq1;
        case Word::OutputDuty1:         return (uint32_t) s.outDuty1;
        case Word::OutputFreq2:         return (uint32_t) s.outFreq2;
        case Word::OutputDuty2:         return (uint32_t) s.outDuty2;
        case Word::OutputFreq3:         return (uint32_t) s.outFreq3;
        case Word::OutputDuty3:         return (uint32_t) s.outDuty3;
        case Word::ExtIn1:              return (uint32_t) s.extIn1;
        case Word::ExtIn2:              return (uint32_t) s.extIn2;
        case Word::ExtOut1:             return (uint32_t) s.extOut1;
        case Word::ExtOut2:             return (uint32_t) s.extOut2;
        // The 16-bit fields widen with zeros, so the upper half of the word stays clear.
        case Word::Input:               return s.inputs;
        case Word::Limit:               return s.limits;
        case Word::Jog:                 return s.jog;
        case Word::JogPot:              return s.jogPot;
        case Word::Ctrl:                return (uint32_t) s.ctrl;
        case Word::Aux1:                return s.aux1;
        case Word::Aux2:                return s.aux2;
        case Word::Aux3:                return s.aux3;
        case Word::Aux4:                return s.aux4;
        case Word::Error:               return s.error;
        case Word::SpindleIndexCount:   return (uint32_t) s.spindleIdxVal;
        // The sign is extended from 8 to 32 bits: a direction of -1 gives 0xFFFFFFFF rather than
        // 255, and a cast back to int32_t gives -1 again.
        case Word::SpindleEncoderDir:   return (uint32_t) (int32_t) s.spindleDir;
        case Word::SpindleEncoderCount: return (uint32_t) s.spindleVal;
        case Word::HandWheelDir:        return (uint32_t) (int32_t) s.mpgDir;
        case Word::HandWheelCount:      return (uint32_t) s.mpgVal;
        case Word::AuxEncoderDir:       return (uint32_t) (int32_t) s.encDir;
        case Word::AuxEncoderCount:     return (uint32_t) s.encVal;
    }
    return 0;
}
