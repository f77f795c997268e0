// The configure sequence: the settings as the controller's configuration
// blocks, sent in order, each only after the one before was accepted.
#include "controller/ControllerVantrello.h"
#include "controller/ControllerSettings.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A payload under construction; offsets are packet offsets (8 is the first).
struct Payload
{
    // Bytes that no setter writes stay zero and are still sent when they lie below the highest
    // offset written.
    uint8_t b[ControllerDevice::packetSize - 8] = {};
    int used = 0;
    void U8(int off, uint32_t v) { b[off - 8] = uint8_t(v); Mark(off + 1); }
    void U16(int off, uint32_t v) { b[off - 8] = uint8_t(v); b[off - 7] = uint8_t(v >> 8); Mark(off + 2); }
    void U32(int off, uint32_t v) { for (int i = 0; i < 4; ++i) b[off - 8 + i] = uint8_t(v >> (8 * i)); Mark(off + 4); }
    // Keeps the furthest end reached, so the setters may run in any order. Block 13 writes offset
    // 8 and then 12 to 13, which gives 14 - 8 = 6 bytes, with 9 to 11 sent as zero.
    void Mark(int end) { used = std::max(used, end - 8); }
};

// Packs the nonzero flags into bits, element 0 in bit 0: {1, 0, 1} gives 5. The test against N
// keeps a larger count from reading past the array.
template <typename T, size_t N> uint32_t Mask(const T (&v)[N], size_t count)
{
    uint32_t m = 0;
    for (size_t i = 0; i < count && i < N; ++i)
        if (v[i] != 0) m |= 1u << i;
    return m;
}

int32_t RoundSteps(double value) { return (int32_t) std::lround(value); }
}

// All blocks up to 11 are built before the first one is sent. Any failure closes the controller
// and returns 0, so a half-configured controller is never left open.
int32_t ControllerVantrello::Configure()
{
    if (device == nullptr) return 0;
    const ControllerSettings& st = ControllerSettings::Current();
    std::vector<std::pair<int, Payload>> blocks;

    // A cycle above half a second is not one the controller can keep.
    if (!(st.cycleTime > 0 && st.cycleTime <= 0.5))
    {
        // A NaN cycle time ends here too, because the range test is negated as a whole.
        Close();
        return 0;
    }
    Payload p2;
    p2.U32(8, (uint32_t) (st.cycleTime * ControllerDevice::clockTicks));
    // The product is cut to a whole number, not rounded, and its low 16 bits are sent; a width of
    // 5 gives 1020.
    p2.U16(12, uint32_t(st.motorStepWidth * 204) & 0xffff);
    p2.U32(14, Mask(st.motorOutputReverse, 9));
    p2.U32(18, Mask(st.motorOutputInvert, 9));
    for (int i = 0; i < 9; ++i) p2.U8(22 + i, uint32_t(st.motorOutputOrder[i]));
    blocks.push_back({ 2, p2 });

    Payload p3; p3.U32(8, Mask(st.ioOutputInvert, 8)); blocks.push_back({ 3, p3 });
    Payload p4; p4.U16(8, Mask(st.ioInputInvert, 8)); blocks.push_back({ 4, p4 });
    Payload p5; p5.U16(8, Mask(st.ioLimitInvert, 9)); blocks.push_back({ 5, p5 });
    Payload p6; p6.U16(8, Mask(st.ioJogInvert, 11)); blocks.push_back({ 6, p6 });

    // Offsets 16 to 99 are not set and go out as zeros, since the block runs up to offset 117, 110
    // bytes in all.
    Payload p7;
    p7.U8(8, st.ioEStopEnabled); p7.U8(9, st.ioEStopInvert);
    p7.U8(10, st.ioErrorEnabled); p7.U8(11, st.ioErrorInvert);
    p7.U8(12, st.ioMPGEnabled); p7.U8(13, st.ioMPGReverse); p7.U16(14, st.ioMPGPPR);
    p7.U8(100, 0); p7.U8(101, st.ioSpindleReverse); p7.U16(102, st.ioSpindlePPR);
    p7.U8(104, 0); p7.U8(105, st.ioSpindleIdxInvert); p7.U16(106, st.ioSpindleIdxPPR);
    p7.U16(108, st.ioSpindleIdxDebounce);
    p7.U8(110, 0); p7.U8(111, st.ioEncReverse); p7.U16(112, st.ioEncPPR);
    p7.U8(114, st.motorEnable); p7.U8(115, st.motorEnableInvert);
    p7.U8(116, st.motorEnableEStop); p7.U8(117, st.motorEnableDynamic);
    blocks.push_back({ 7, p7 });
    // Block 8 has no content but is still written, with length 0, in its place between 7 and 9.
    blocks.push_back({ 8, Payload() });

    Payload p9;
    p9.U8(8, st.ioExtSEL1Invert); p9.U8(9, st.ioExtSEL2Invert);
    p9.U32(12, (uint32_t) st.ioExtFreq); p9.U32(16, (uint32_t) st.ioTXBaudRate); p9.U32(20, (uint32_t) st.ioI2CFreq);
    blocks.push_back({ 9, p9 });

    Payload p10;
    // The limit pins alternate, negative then positive: axis 0 at offsets 8 and 9, axis 8 at 24
    // and 25, so the sensor pins follow at 26.
    for (int i = 0; i < 9; ++i) { p10.U8(8 + 2 * i, st.refLimitNegPin[i]); p10.U8(9 + 2 * i, st.refLimitPosPin[i]); }
    p10.U8(26, st.refSensorPin[0]); p10.U8(27, st.refSensorPin[1]);
    blocks.push_back({ 10, p10 });

    Payload p11;
    p11.U8(8, st.ioOutputSpindlePin); p11.U8(9, st.ioOutputSpindleDirPin); p11.U8(10, st.ioOutputSpindleSpeedPin);
    p11.U8(11, st.ioOutputFloodPin); p11.U8(12, st.ioOutputMistPin);
    blocks.push_back({ 11, p11 });

    for (const auto& [argument, payload] : blocks)
        if (ControllerDevice::WriteConfig(device, argument, payload.b, payload.used) < 0)
        {
            Close();
            return 0;
        }

    // This command goes out between blocks 11 and 12, and its failure closes the controller just
    // as a failed block does.
    if (ControllerDevice::SpindleCmd(device, -1, true, 1) < 0)
    {
        Close();
        return 0;
    }

    Payload p12;
    for (int i = 0; i < 3; ++i) p12.U8(8 + i, st.thcPin[i]);
    // The cast to int8_t keeps a negative axis as one signed byte: -1 is sent as 0xFF.
    p12.U8(11, uint32_t(int8_t(st.thcAxis)));
    // Guards the index into motorStepsPerUnit below; with no valid axis both range limits are sent
    // as 0.
    const bool thcAxis = st.thcAxis >= 0 && st.thcAxis < 9;
    // The range is converted to steps of the chosen axis: -1.5 at 200 steps per unit gives -300,
    // sent as two's complement.
    p12.U32(12, (uint32_t) (thcAxis ? RoundSteps(st.thcRangeMin * st.motorStepsPerUnit[st.thcAxis]) : 0));
    p12.U32(16, (uint32_t) (thcAxis ? RoundSteps(st.thcRangeMax * st.motorStepsPerUnit[st.thcAxis]) : 0));
    p12.U8(20, st.thcSpeed);
    Payload p13;
    p13.U8(8, st.driverMicrostepping);
    // Rounded to the nearest whole number: a current of 2 gives 1 / 3.3 * 1024 = 310.3, sent as
    // 310.
    p13.U16(12, (uint32_t) std::lround(st.driverCurrent * 0.5 / 3.3 * 1024));
    for (auto& [argument, payload] : { std::pair<int, Payload*>{ 12, &p12 }, { 13, &p13 } })
        if (ControllerDevice::WriteConfig(device, argument, payload->b, payload->used) < 0)
        {
            Close();
            return 0;
        }
    return 1;
}
