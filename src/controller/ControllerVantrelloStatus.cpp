// The status every reply carries, into the controller state; the e-stop and
// probe flags into the engine's control words; data blocks into the
// interpreter's parameters or the probe position.
#include "controller/ControllerVantrello.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "controller/ControllerSettings.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "record/MotionCtrl.h"
#include <cstring>
#include <string>

namespace
{
constexpr int32_t probeIndex = 100001;
constexpr uint32_t abortProbeCaptured = 201, abortSignal = 122;

uint32_t ElementAt(const uint8_t* elements, int j, int size)
{
    const uint8_t* p = elements + j * size;
    switch (size)
    {
        case 1: return p[0];
        case 2: return uint32_t(p[0] | p[1] << 8);
        case 4: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        default: return 0;
    }
}

// The machine stopped on its own: the interpreter must not think spindle and
// coolant still run.
void InterpreterOutputsOff()
{
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr) return;
    auto& modal = in->GetState().modal;
    modal.spindle = 0;
    modal.mist = 0;
    modal.flood = 0;
}
}

void ControllerVantrello::ReadStatus()
{
    if (device == nullptr)
    {
        state.ResetState();
        return;
    }
    const ControllerDevice& d = *device;
    const ControllerSettings& st = ControllerSettings::Current();
    ControllerStatus& w = state.Working();
    const uint32_t flags = (uint32_t) d.StatusI32(16);
    const bool estop = (flags & 1) != 0;
    // The status is read on the thread that sent an emergency stop too: with
    // a motion engine, the hard stop set here has its own thread switch the
    // interpreter's outputs off, as only that thread may change it.
    if (MotionCtrlInstance != nullptr) MotionCtrlInstance->SetCtrlEStopInput(estop);
    else if (estop) InterpreterOutputsOff();

    for (int i = 0; i < axes; ++i)
    {
        const double spu = st.motorStepsPerUnit[i] != 0 ? st.motorStepsPerUnit[i] : 1.0;
        w.motorPos[i] = d.StatusI32(20 + 4 * i) / spu;
        w.backlashPos[i] = d.StatusI16(56 + 2 * i) / spu;
        w.thcPos[i] = i == st.thcAxis ? d.StatusI32(76) / spu : 0.0;
    }
    state.UpdateMachinePos();
    w.speed = d.StatusF32(80);
    w.accel = d.StatusF32(84);
    w.spindle = d.StatusF32(88);

    const int free = d.StatusU16(8);
    const int db = st.deviceBuffer;
    w.bufferAvail = free + db - 128;
    w.bufferEmpty = int64_t(free) == int64_t(device->IdentityI32(40)) - 1;
    w.bufferUtil = db > 1 ? double(db - 1 - w.bufferAvail) / double(db - 1) : 0.0;

    w.sourceIdx = d.StatusI32(12);
    w.outputs = d.StatusI32(92);
    w.outFreq1 = d.StatusI32(96); w.outFreq2 = d.StatusI32(100); w.outFreq3 = d.StatusI32(104);
    w.outDuty1 = d.StatusI32(108); w.outDuty2 = d.StatusI32(112); w.outDuty3 = d.StatusI32(116);
    w.extOut1 = d.StatusI32(120); w.extOut2 = d.StatusI32(124);
    w.extIn1 = d.StatusI32(128); w.extIn2 = d.StatusI32(132);
    w.limits = d.StatusU16(136);
    w.inputs = d.StatusU16(138);
    w.jog = d.StatusU16(140);
    w.jogPot = d.StatusU16(142);
    w.ctrl = d.StatusI32(144);
    const uint16_t ctrlBits = d.StatusU16(144);
    w.aux1 = (ctrlBits >> 14) & 1;
    w.aux3 = (ctrlBits >> 15) & 1;
    w.error = (d.StatusU16(146) & 1) != 0;
    w.aux2 = d.StatusU16(148);
    w.aux4 = d.StatusU16(150);
    w.spindleIdxRpm = d.StatusI32(152) / 100.0;
    w.spindleIdxVal = d.StatusI32(156);
    w.spindleRpm = d.StatusI32(160) / 100.0;
    w.spindleDir = (int8_t) d.StatusU8(164);
    w.spindleVal = d.StatusI32(168);
    w.mpgRpm = d.StatusI32(172) / 100.0;
    w.mpgDir = (int8_t) d.StatusU8(176);
    w.mpgVal = d.StatusI32(180);
    w.encRpm = d.StatusI32(184) / 100.0;
    w.encDir = (int8_t) d.StatusU8(188);
    w.encVal = d.StatusI32(192);
    w.statusValid = true;

    bool captured = false;
    ReadDataBlock(captured);

    if ((flags & 2) != 0 && MotionCtrlInstance != nullptr && MotionCtrlInstance->IsEngineActive()
        && MotionCtrlInstance->GetCtrlAbort() == 0)
        MotionCtrlInstance->SetCtrlAbort(captured ? abortProbeCaptured : abortSignal);
}

void ControllerVantrello::ReadDataBlock(bool& captured)
{
    if (device == nullptr || !device->dataFlag) return;
    device->dataFlag = false;
    const uint8_t* b = device->DataBlock();  // reply offset 8 is b[0]
    const int32_t index = int32_t(uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24);
    const int total = b[8] | b[9] << 8;
    const int size = b[10] | b[11] << 8;
    if (total == 0 || size == 0) return;
    const uint8_t* elements = b + 12;
    const int count = total / size;
    // The element area runs to the end of the reply; what does not fit in it
    // (or a size the controller cannot send) is reported, never made up.
    const int fitting = (size == 1 || size == 2 || size == 4) ? std::min(count, ControllerDevice::maxDataLength / size) : 0;
    ControllerStatus& w = state.Working();
    const ControllerSettings& st = ControllerSettings::Current();
    if (index == probeIndex)
    {
        for (int i = 0; i < axes; ++i)
        {
            const double spu = st.motorStepsPerUnit[i] != 0 ? st.motorStepsPerUnit[i] : 1.0;
            w.probePos[i] = i < fitting ? int32_t(ElementAt(elements, i, size)) / spu : 0.0;
        }
        w.probed = true;
        captured = true;
        return;
    }
    if (index < 1 || index > 5000) return;
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    int dropped = 0;
    for (int j = 0; j < count; ++j)
    {
        const int param = index + j;
        if (param > 5000 || j >= fitting)
        {
            ++dropped;
            continue;
        }
        if (in != nullptr) in->GetState().SetParamOutside(param, (double) ElementAt(elements, j, size));
    }
    if (dropped > 0)
        AppServices::LogAdd("Controller data: " + std::to_string(dropped) + " of " + std::to_string(count)
                            + " values from parameter " + std::to_string(index) + " did not fit and were dropped.");
}
