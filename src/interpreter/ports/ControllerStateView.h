#pragma once
// What the interpreter reads of the program-wide controller-state object: the
// values behind the system parameters _probe*, _hw_* and _cam_offset_*. The
// controller link implements it; start-up publishes it as
// ControllerStateViewInstance (InterpreterInstances.h) after creating the
// controller state and clears it before destroying it; while it is null every
// read answers "no controller": flags and words 0, positions unset (NaN).
//
// Threads: published on the message thread; reads come from whatever thread
// runs an interpreter, without a lock, so a value may be one controller update
// old (as the controller-state object itself is read).

#include "core/AxisVec.h"
#include <cstdint>

class ControllerStateView
{
public:
    /// Nine-axis values: motor positions, machine positions (X..W as the
    /// controller reports them), the probe trip position (machine coordinates),
    /// the backlash play each axis has taken up (units, 0 up to its backlash).
    enum class Axes { Motor, Machine, Probe, Backlash };

    /// Floating-point values.
    enum class Number
    {
        Speed, Accel, Spindle, BufferUse,
        SpindleIndexRpm, SpindleEncoderRpm, HandWheelRpm, AuxEncoderRpm
    };

    /// Integer values, as the bits the controller state keeps; the reader gives
    /// each its width and sign (bytes, 16-bit and 32-bit words, ints).
    enum class Word
    {
        IsInit, IsValid, Kind, Serial, Version, ProbeInput,
        BufferFree, BufferEmpty, SourceIndex,
        Output, OutputFreq1, OutputDuty1, OutputFreq2, OutputDuty2, OutputFreq3, OutputDuty3,
        ExtIn1, ExtIn2, ExtOut1, ExtOut2, Input, Limit, Jog, JogPot, Ctrl,
        Aux1, Aux2, Aux3, Aux4, Error,
        SpindleIndexCount, SpindleEncoderDir, SpindleEncoderCount,
        HandWheelDir, HandWheelCount, AuxEncoderDir, AuxEncoderCount
    };

    /// The controller kind of the maker's own controller (the only kind whose
    /// serial number is reported).
    static constexpr uint32_t realControllerKind = 258;

    virtual ~ControllerStateView() = default;
    virtual AxisVec GetAxes(Axes which) const = 0;
    virtual double GetNumber(Number which) const = 0;
    virtual uint32_t GetWord(Word which) const = 0;

    /// The published view, or the "no controller" view.
    static const ControllerStateView& Current();
};
