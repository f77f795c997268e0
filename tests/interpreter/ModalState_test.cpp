// Equality of modal states: decided by the fields, never by the padding
// between them, and every field takes part.
#include "interpreter/state/InterpSettings.h"
#include "interpreter/state/ModalState.h"
#include <gtest/gtest.h>
#include "ModalStateOver.h"
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
// ORing can only set bits, so the exponent stays all ones and the top mantissa bit stays set:
// every payload, 0 included, gives a NaN and never an infinity.
double NanWithPayload(uint64_t payload)
{
    uint64_t bits = 0x7ff8000000000000ull | payload;
    double d;
    // Copies the bit pattern; a cast to double would convert the integer's value instead.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
}

TEST(ModalState, StatesEqualFieldByFieldAreEqualWhateverTheirPadding)
{
    const ModalState zeros = ModalStateOver(0x00);
    const ModalState ones = ModalStateOver(0xFF);
    // The padding differs, or the test proves nothing.
    ASSERT_NE(std::memcmp(&zeros, &ones, sizeof(ModalState)), 0);
    EXPECT_TRUE(zeros == ones);
    EXPECT_FALSE(zeros != ones);
}

TEST(ModalState, ZeroesOfEitherSignAndNaNsOfAnyPayloadAreTheSame)
{
    ModalState a = ModalStateOver(0x00);
    ModalState b = ModalStateOver(0xFF);
    // The two zeroes compare equal with == but differ in their sign bit, so a bytewise comparison
    // of the fields would fail here. The NaNs below are the opposite trap: == on two NaNs is false
    // even when their bits match.
    a.feedInverseTime = 0.0;
    b.feedInverseTime = -0.0;
    a.spindleCssLimit = NanWithPayload(0);
    b.spindleCssLimit = NanWithPayload(0x1234);
    a.workOffset.axis[4] = std::numeric_limits<double>::quiet_NaN();
    // Negating flips the NaN's sign bit, here in an element inside an axis vector.
    b.workOffset.axis[4] = -std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(a == b);
}

TEST(ModalState, ADifferenceInAnyKindOfFieldMakesStatesUnequal)
{
    struct Case
    {
        const char* what;
        // Must give its field a value other than the default; a change that keeps the value would
        // leave the states equal and fail the case.
        std::function<void(ModalState&)> change;
    };
    const Case cases[] = {
        { "first int", [](ModalState& s) { s.units = 1; } },
        { "int between doubles", [](ModalState& s) { s.spindleMode = 1; } },
        { "unsigned mask", [](ModalState& s) { s.workOffsetUnreadable = 4; } },
        { "last field", [](ModalState& s) { s.motionMode = 10; } },
        { "double", [](ModalState& s) { s.feedPerMinute += 0.001; } },
        { "NaN becomes a number", [](ModalState& s) { s.spindleCssLimit = 3000.0; } },
        { "number becomes NaN", [](ModalState& s) { s.rotationAngle = std::numeric_limits<double>::quiet_NaN(); } },
        { "first axis of an axis vector", [](ModalState& s) { s.selectedToolOffset.axis[0] = 1.0; } },
        { "last axis of an axis vector", [](ModalState& s) { s.home2.axis[8] = 1.0; } },
        { "point component", [](ModalState& s) { s.scaleFactor.z = 2.0; } },
        { "last bool of an array", [](ModalState& s) { s.pwmOn[7] = true; } },
        { "first double of an array", [](ModalState& s) { s.pwmFirst[0] = 50.0; } },
        { "last double of an array", [](ModalState& s) { s.pwmSecond[7] = 50.0; } },
        { "tool", [](ModalState& s) { s.currentTool = 3; } },
        { "tool offset", [](ModalState& s) { s.toolOffset.axis[2] = -12.5; } },
        { "tool offset mode", [](ModalState& s) { s.toolOffsetMode = 430; } },
        { "coordinate system", [](ModalState& s) { s.coordSystem = 2; } },
        { "camera tolerance", [](ModalState& s) { s.camTolerance *= 2.0; } },
    };
    const ModalState base = ModalStateOver(0x00);
    for (const Case& c : cases)
    {
        // Built afresh for each case, so changes do not add up and only the one field can make the
        // states unequal.
        ModalState other = ModalStateOver(0xFF);
        c.change(other);
        EXPECT_FALSE(base == other) << c.what;
        EXPECT_TRUE(base != other) << c.what;
        // The operands are swapped because a NaN check that looks at one side only could pass in
        // one order and fail in the other.
        EXPECT_FALSE(other == base) << c.what;
    }
}
