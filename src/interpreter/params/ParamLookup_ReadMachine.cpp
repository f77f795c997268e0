// System parameters read from program-wide objects: the controller state, the
// motion buffer, the program store, the preview totals, the settings record
// and the G-code panel. Each is read without a lock, as its owner allows; a
// value may be one update old. Integer fields are read at their own width and
// sign (bytes, 16-bit words, 32-bit words, ints) and converted exactly.
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/ports/MotionBufferView.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "interpreter/params/ParamLookupReaders.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ModalState.h"
#include "interpreter/ports/PreviewTotalsView.h"
#include "core/Point3.h"
#include "interpreter/state/InterpSettings.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>


namespace
{
using CS = ControllerStateView;
// Nothing is kept between reads: each controller reader below asks for the current view again, so
// two parameters used in one expression may come from different updates.
const CS& Controller() { return CS::Current(); }

// The cast keeps the low eight bits, so the result is 0 to 255 whatever the higher bits of the
// word hold: 0x1FF reads as 255.
template <CS::Word W> double Byte(const LookupReadSource&, int) { return static_cast<uint8_t>(Controller().GetWord(W)); }
template <CS::Word W> double SignedByte(const LookupReadSource&, int)
{
    // The word is cut to eight bits first and only then taken as signed: 255 reads as -1, 128 as
    // -128 and 1 as 1. The direction slots 227, 230 and 233 depend on this to show a negative
    // direction.
    return static_cast<int8_t>(static_cast<uint8_t>(Controller().GetWord(W)));
}
// Only the low 16 bits count, without a sign: 0xFFFF reads as 65535, not -1.
template <CS::Word W> double Word16(const LookupReadSource&, int) { return static_cast<uint16_t>(Controller().GetWord(W)); }
// A double holds every 32-bit integer exactly, so a bit mask such as the outputs in slot 203 loses
// no bit on the way to the program.
template <CS::Word W> double Word32(const LookupReadSource&, int) { return Controller().GetWord(W); }
// The same 32 bits taken as signed: 0xFFFFFFFF reads as -1.
template <CS::Word W> double Int32(const LookupReadSource&, int) { return static_cast<int32_t>(Controller().GetWord(W)); }
template <CS::Number N> double Number(const LookupReadSource&, int) { return Controller().GetNumber(N); }
// Here i is the place within the slot range, not the slot itself: slot 179 of the range 177 to 185
// must arrive as 2. Nothing checks it, so a range in the table may be no wider than the nine axes.
template <CS::Axes A> double Axis(const LookupReadSource&, int i) { return Controller().GetAxes(A).axis[i]; }

double Serial(const LookupReadSource&, int)
{
    const CS& c = Controller();
    // For any other kind of controller the parameter reads 0, whatever its serial word holds.
    if (c.GetWord(CS::Word::Kind) != CS::realControllerKind) return 0.0;
    return static_cast<int32_t>(c.GetWord(CS::Word::Serial));
}

double ExecutingLine(const LookupReadSource&, int)
{
    // The index is taken as signed, so 0xFFFFFFFF goes to the motion buffer as -1 and not as a
    // huge position. It is the same word that slot 201 gives out raw; this reader turns it into a
    // line.
    const int index = static_cast<int32_t>(Controller().GetWord(CS::Word::SourceIndex));
    return MotionBufferView::LineOfIndex(index);
}

// The camera's offset at the controller's current height, between the two
// offsets measured at two heights.
double CameraOffset(const LookupReadSource&, int i)
{
    const InterpSettings& s = InterpSettings::Current();
    // The third number of each setting is the height it was measured at. With x offsets 10 at
    // height 0 and 12 at height -20, a machine Z of -10 lies halfway and gives 11.
    const Point3 first{ s.cameraOffset1[0], s.cameraOffset1[1], s.cameraOffset1[2] };
    const Point3 second{ s.cameraOffset2[0], s.cameraOffset2[1], s.cameraOffset2[2] };
    // Starts at zero, so both slots read 0 if IntersectZ leaves the point alone.
    Point3 at{ 0.0, 0.0, 0.0 };
    Point3::IntersectZ(first, second, Controller().GetAxes(CS::Axes::Machine).axis[2], at);
    // The range has two slots: 170 takes x and 171 takes y. The whole intersection is worked out
    // again for each.
    return i == 0 ? at.x : at.y;
}

double FileSize(const LookupReadSource&, int)
{
    // The pointer is read once into a local, so the null test and the call below use the same
    // store.
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr) return 0.0;
    const int64_t size = store->GetTotalSize();
    // The comparison is made in 64 bits, before the cast. A size of 3000000000 reads as
    // 2147483647; cast first, it would come out negative.
    return static_cast<double>(size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                          : static_cast<int32_t>(size));
}

double FileLineCount(const LookupReadSource&, int)
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    return store != nullptr ? store->GetLineCount() : 0.0;
}

template <PreviewTotalsView::Extent E> double Extent(const LookupReadSource&, int i)
{
    // Six extents of nine axes each fill slots 240 to 293, so i runs from 0 to 8.
    return PreviewTotalsView::Current().GetExtent(E).axis[i];
}

// ---- settings record
template <double (InterpSettings::*F)[9]> double AxisDouble(const LookupReadSource&, int i) { return (InterpSettings::Current().*F)[i]; }
// The array is a template argument, which makes each setting a plain function that the table can
// point to. Its type fixes the length at nine, so an array of another length does not compile
// here.
template <int (InterpSettings::*F)[9]> double AxisInt(const LookupReadSource&, int i) { return (InterpSettings::Current().*F)[i]; }
template <double InterpSettings::*F> double Double(const LookupReadSource&, int) { return InterpSettings::Current().*F; }
template <int InterpSettings::*F> double Int(const LookupReadSource&, int) { return InterpSettings::Current().*F; }

// The ranges of these two readers are shorter than nine: slots 451 to 452 give i up to 1, slots
// 459 to 461 give i up to 2.
double SensorPin(const LookupReadSource&, int i) { return InterpSettings::Current().refSensorPin[i]; }
double SensorPos(const LookupReadSource&, int i) { return InterpSettings::Current().probeSensorPos[i]; }

// ---- G-code panel
bool SelectedPosition(AxisVec& p)
{
    // The caller's vector is overwritten even when the answer is false, so its axes may be used
    // only after true.
    p = GCodePanelView::Current().GetSelectedPosition();
    for (double v : p.axis)
        if (!AxisVec::IsSetValue(v)) return false;
    return true;
}

double Selected(const LookupReadSource&, int)
{
    AxisVec p;
    return SelectedPosition(p) ? 1.0 : 0.0;
}

double SelectedAxis(const LookupReadSource&, int i)
{
    AxisVec p;
    // 0 is also a real coordinate. A program tells the two apart by slot 478, which uses the same
    // test.
    return SelectedPosition(p) ? p.axis[i] : 0.0;
}

// An unset length counts as 0. Left as NaN, it could come through std::max as the result and the
// tool correction would be skipped.
double LengthOf(const AxisVec& toolOffset) { return std::isfinite(toolOffset.Z()) ? toolOffset.Z() : 0.0; }

// The program's clearance height before the selected point, no lower than
// the point itself: a move to the point crosses at least this high. The
// height is where the program's tool crossed: a longer tool in the spindle
// crosses that much higher, so that its tip is as high (as long as the
// table says or as the length in force says, whichever is longer: its tip
// is clear whichever holds). A shorter one crosses no lower than the
// program's tool did.
double SelectedClearance(const LookupReadSource& src, int)
{
    AxisVec p;
    if (!SelectedPosition(p)) return 0.0;
    const GCodePanelView& view = GCodePanelView::Current();
    const double clear = view.GetSelectedClearance();
    // The finite test comes first because std::max with NaN as its first argument returns NaN.
    // With the point at -2, a clearance of 5 gives 5, a clearance of -3 gives -2, and an unset one
    // gives -2.
    double height = std::isfinite(clear) ? std::max(clear, p.axis[2]) : p.axis[2];
    int tool = 0;
    double lineLength = 0.0;
    // Without a known tool and a finite length for it there is nothing to compare with, and the
    // height stays uncorrected.
    if (view.GetSelectedTool(tool, lineLength) && std::isfinite(lineLength))
    {
        // Both lengths pass through LengthOf, so an unset one simply loses to the other. With 40
        // in force, 42 in the table and 30 for the program's tool, spindle is 42 and a height of 5
        // becomes 17.
        const double spindle = std::max(LengthOf(src.modal.toolOffset),
                                        LengthOf(src.lookup.GetToolOffsets(src.modal.currentTool)));
        // Only a longer tool changes the height: a difference of zero or less must not lower the
        // crossing.
        if (spindle > lineLength) height += spindle - lineLength;
    }
    return height;
}

// The feed a move to the selected point goes down into the work at, below
// the clearance height: the program's own, as a restart from the line
// takes it; the settings' feed when the program gave none. 0 without a point.
double SelectedPlungeFeed(const LookupReadSource&, int)
{
    AxisVec p;
    if (!SelectedPosition(p)) return 0.0;
    const double feed = GCodePanelView::Current().GetSelectedPlungeFeed();
    // A feed of zero or below counts as not given, like an unset one, and the value of slot 455 is
    // used instead.
    return std::isfinite(feed) && feed > 0.0 ? feed : InterpSettings::Current().speedFeed;
}
}

// Each row holds the first slot, the last slot and the reader for them. Rows ascend without
// overlap, and slot 172 has no row. The width of a row must fit its reader: nine slots for axis
// readers, one for those that ignore i. Moving a first slot shifts every axis of the row. Slot 488
// adds 1 to the row, so row 0 reads as 1 and a row of -1 would read as 0.
const LookupReadRange machineReadRanges[] = {
    { 19, 19, Byte<CS::Word::ProbeInput> },
    { 29, 37, Axis<CS::Axes::Probe> },
    { 170, 171, CameraOffset },
    { 173, 173, Byte<CS::Word::IsInit> },
    { 174, 174, Byte<CS::Word::IsValid> },
    { 175, 175, Serial },
    { 176, 176, Int32<CS::Word::Version> },
    { 177, 185, Axis<CS::Axes::Motor> },
    { 186, 194, Axis<CS::Axes::Machine> },
    { 195, 195, Number<CS::Number::Speed> },
    { 196, 196, Number<CS::Number::Accel> },
    { 197, 197, Number<CS::Number::Spindle> },
    { 198, 198, Int32<CS::Word::BufferFree> },
    { 199, 199, Byte<CS::Word::BufferEmpty> },
    { 200, 200, Number<CS::Number::BufferUse> },
    { 201, 201, Int32<CS::Word::SourceIndex> },
    { 202, 202, ExecutingLine },
    { 203, 203, Word32<CS::Word::Output> },
    { 204, 204, Word32<CS::Word::OutputFreq1> },
    { 205, 205, Word32<CS::Word::OutputDuty1> },
    { 206, 206, Word32<CS::Word::OutputFreq2> },
    { 207, 207, Word32<CS::Word::OutputDuty2> },
    { 208, 208, Word32<CS::Word::OutputFreq3> },
    { 209, 209, Word32<CS::Word::OutputDuty3> },
    { 210, 210, Word32<CS::Word::ExtIn1> },
    { 211, 211, Word32<CS::Word::ExtIn2> },
    { 212, 212, Word32<CS::Word::ExtOut1> },
    { 213, 213, Word32<CS::Word::ExtOut2> },
    { 214, 214, Word16<CS::Word::Input> },
    { 215, 215, Word16<CS::Word::Limit> },
    { 216, 216, Word16<CS::Word::Jog> },
    { 217, 217, Word16<CS::Word::JogPot> },
    { 218, 218, Word32<CS::Word::Ctrl> },
    { 219, 219, Word16<CS::Word::Aux1> },
    { 220, 220, Word16<CS::Word::Aux2> },
    { 221, 221, Word16<CS::Word::Aux3> },
    { 222, 222, Word16<CS::Word::Aux4> },
    { 223, 223, Byte<CS::Word::Error> },
    { 224, 224, Number<CS::Number::SpindleIndexRpm> },
    { 225, 225, Word32<CS::Word::SpindleIndexCount> },
    { 226, 226, Number<CS::Number::SpindleEncoderRpm> },
    { 227, 227, SignedByte<CS::Word::SpindleEncoderDir> },
    { 228, 228, Word32<CS::Word::SpindleEncoderCount> },
    { 229, 229, Number<CS::Number::HandWheelRpm> },
    { 230, 230, SignedByte<CS::Word::HandWheelDir> },
    { 231, 231, Word32<CS::Word::HandWheelCount> },
    { 232, 232, Number<CS::Number::AuxEncoderRpm> },
    { 233, 233, SignedByte<CS::Word::AuxEncoderDir> },
    { 234, 234, Word32<CS::Word::AuxEncoderCount> },
    { 235, 235, FileSize },
    { 236, 236, FileLineCount },
    { 237, 237, [](const LookupReadSource&, int) { return PreviewTotalsView::Current().GetTotalLength(); } },
    { 238, 238, [](const LookupReadSource&, int) { return PreviewTotalsView::Current().GetTotalTime(); } },
    { 239, 239, [](const LookupReadSource&, int) { return static_cast<double>(PreviewTotalsView::Current().GetLimitLine()); } },
    { 240, 248, Extent<PreviewTotalsView::Extent::FileMin> },
    { 249, 257, Extent<PreviewTotalsView::Extent::FileMax> },
    { 258, 266, Extent<PreviewTotalsView::Extent::TraverseMin> },
    { 267, 275, Extent<PreviewTotalsView::Extent::TraverseMax> },
    { 276, 284, Extent<PreviewTotalsView::Extent::FeedMin> },
    { 285, 293, Extent<PreviewTotalsView::Extent::FeedMax> },
    { 294, 302, AxisDouble<&InterpSettings::motorStepsPerUnit> },
    { 303, 311, AxisDouble<&InterpSettings::motorMaxSpeed> },
    { 312, 320, AxisDouble<&InterpSettings::motorMaxAcceleration> },
    { 321, 329, AxisDouble<&InterpSettings::motorMaxDeceleration> },
    { 330, 338, AxisDouble<&InterpSettings::motorLimitNeg> },
    { 339, 347, AxisDouble<&InterpSettings::motorLimitPos> },
    { 348, 356, AxisInt<&InterpSettings::motorLimitNegAct> },
    { 357, 365, AxisInt<&InterpSettings::motorLimitPosAct> },
    { 366, 366, Double<&InterpSettings::motionMaxSpeed> },
    { 367, 367, Double<&InterpSettings::motionMaxAcceleration> },
    { 368, 368, Double<&InterpSettings::motionMaxDeceleration> },
    { 369, 377, AxisDouble<&InterpSettings::motionLimitNeg> },
    { 378, 386, AxisDouble<&InterpSettings::motionLimitPos> },
    { 387, 395, AxisInt<&InterpSettings::motionLimitNegAct> },
    { 396, 404, AxisInt<&InterpSettings::motionLimitPosAct> },
    { 405, 413, AxisInt<&InterpSettings::homeOrder> },
    { 414, 422, AxisInt<&InterpSettings::homeDir> },
    { 423, 431, AxisDouble<&InterpSettings::homePos> },
    { 432, 432, Double<&InterpSettings::homeSwitchHysteresis> },
    { 433, 441, AxisInt<&InterpSettings::refLimitNegPin> },
    { 442, 450, AxisInt<&InterpSettings::refLimitPosPin> },
    { 451, 452, SensorPin },
    { 453, 453, Double<&InterpSettings::speedTraverse> },
    { 454, 454, Double<&InterpSettings::speedTraverseABC> },
    { 455, 455, Double<&InterpSettings::speedFeed> },
    { 456, 456, Double<&InterpSettings::speedHome> },
    { 457, 457, Double<&InterpSettings::speedProbe> },
    { 458, 458, Double<&InterpSettings::speedSpindle> },
    { 459, 461, SensorPos },
    { 462, 462, Double<&InterpSettings::probeSensorSizeZ> },
    { 463, 463, Double<&InterpSettings::probeSensorSizeXY> },
    { 464, 464, Double<&InterpSettings::probeSensorDistZ> },
    { 465, 465, Double<&InterpSettings::probeSensorDistXY> },
    { 466, 466, Int<&InterpSettings::ioOutputSpindlePin> },
    { 467, 467, Int<&InterpSettings::ioOutputSpindleDirPin> },
    { 468, 468, Int<&InterpSettings::ioOutputSpindleSpeedPin> },
    { 469, 469, Double<&InterpSettings::ioOutputSpindleSpeedMin> },
    { 470, 470, Double<&InterpSettings::ioOutputSpindleSpeedMax> },
    { 471, 471, Int<&InterpSettings::ioOutputSpindleUsePWM> },
    { 472, 472, Int<&InterpSettings::ioOutputSpindleUsePWMFreq> },
    { 473, 473, Int<&InterpSettings::ioOutputSpindleUseRC> },
    { 474, 474, Double<&InterpSettings::ioOutputSpindleTimeStart> },
    { 475, 475, Double<&InterpSettings::ioOutputSpindleTimeStop> },
    { 476, 476, Int<&InterpSettings::ioOutputMistPin> },
    { 477, 477, Int<&InterpSettings::ioOutputFloodPin> },
    { 478, 478, Selected },
    { 479, 487, SelectedAxis },
    { 488, 488, [](const LookupReadSource&, int) { return GCodePanelView::Current().GetSelectedRow() + 1.0; } },
    { 489, 489, SelectedClearance },
    { 490, 490, SelectedPlungeFeed },
};
// Taken from the array itself, so a new row needs no second edit. It has to stay in the file that
// defines the table, where the array's size is known.
const int machineReadRangeCount = sizeof(machineReadRanges) / sizeof(machineReadRanges[0]);
