// Compile-time guard of the motion record's layout. Interpolator plug-ins are
// built against this layout, so a reordered, inserted or retyped field must
// fail the build instead of silently shifting every field after it.
#include "motion/record/MotionCmd.h"

#include <cstddef>
#include <type_traits>

namespace
{
    // Constexpr so that the assertions below can call it at compile time. `alignment` must not be
    // zero, since the result divides by it; alignof never yields zero.
    constexpr std::size_t AlignUp(std::size_t value, std::size_t alignment)
    {
        // Adding alignment - 1 before the truncating division rounds up, yet leaves a multiple as
        // it is: 13 with alignment 8 gives 20 / 8 = 2, so 16, and 16 gives 23 / 8 = 2, so 16
        // again.
        return (value + alignment - 1) / alignment * alignment;
    }
}

// `next` is the field declared right after `prev`, with nothing in between
// but the padding its alignment needs.
#define VT_FOLLOWS(S, prev, next)                                                        \
    static_assert(offsetof(S, next)                                                      \
                      == AlignUp(offsetof(S, prev) + sizeof(S::prev), alignof(decltype(S::next))), \
                  #next " must follow " #prev " in " #S)

using Rec = MotionCmd::Data;

static_assert(std::is_standard_layout<Rec>::value, "offsetof needs a standard-layout record");
// Signedness is tested apart from size because an unsigned type of four bytes would leave every
// offset below unchanged.
static_assert(sizeof(MotionCmd::Type) == 4 && std::is_signed<std::underlying_type_t<MotionCmd::Type>>::value,
              "the record type is a signed 32-bit value");
static_assert(sizeof(void*) == 8, "the record layout is that of x86-64");

// ---- header, payload, spare vector, list -----------------------------------
static_assert(offsetof(Rec, type) == 0, "type opens the record");
// Each link compares a field only with its neighbour. The chain therefore needs absolute anchors
// as well: type at 0 before it and the payload at 16 after it.
VT_FOLLOWS(Rec, type, line);
VT_FOLLOWS(Rec, line, slot);
VT_FOLLOWS(Rec, slot, expectSignal);
VT_FOLLOWS(Rec, expectSignal, move);
// If a header field grew, the fields behind it would move along and the links above could still
// hold; this fixed number would not.
static_assert(offsetof(Rec, move) == 16, "the payload starts at byte 16");
// Measured from payloadBytes because it spans the whole union: 16 + 1808 = 1824 is where the space
// for `spare` begins.
VT_FOLLOWS(Rec, payloadBytes, spare);
VT_FOLLOWS(Rec, spare, head);
VT_FOLLOWS(Rec, head, count);

// Every payload starts at the union's start and fits inside it.
#define VT_IN_PAYLOAD(member)                                                 \
    static_assert(offsetof(Rec, member) == offsetof(Rec, move)                \
                      && sizeof(Rec::member) <= sizeof(Rec::move)             \
                      && std::is_trivially_copyable<decltype(Rec::member)>::value, \
                  #member " must lie inside the payload")
// Trivially copyable means a payload can be copied as plain bytes, whichever member is in use. A
// member that owns memory, such as a string object, would fail here. A new payload type needs its
// own line in this list.
VT_IN_PAYLOAD(begin);
VT_IN_PAYLOAD(probe);
VT_IN_PAYLOAD(delay);
VT_IN_PAYLOAD(setPosition);
VT_IN_PAYLOAD(pause);
VT_IN_PAYLOAD(spindle);
VT_IN_PAYLOAD(spindleCmd);
VT_IN_PAYLOAD(coolant);
VT_IN_PAYLOAD(output);
VT_IN_PAYLOAD(outputPWM);
VT_IN_PAYLOAD(transfer);
VT_IN_PAYLOAD(thc);
VT_IN_PAYLOAD(motionMode);
VT_IN_PAYLOAD(comment);
VT_IN_PAYLOAD(payloadBytes);
// The macro only demands "not larger"; equality makes the byte view cover the largest payload to
// its last byte.
static_assert(sizeof(Rec::payloadBytes) == sizeof(Rec::move), "payloadBytes spans the payload");

// ---- the move payload, in its fixed order --------------------------------
using Move = Rec::MovePayload;
// To insert a field in this chain, replace the link it splits with two links, then adjust both
// absolute sizes below.
static_assert(offsetof(Move, speed) == 0, "speed opens the move payload");
VT_FOLLOWS(Move, speed, speedMode);
VT_FOLLOWS(Move, speedMode, programmedSpeed);
VT_FOLLOWS(Move, programmedSpeed, stopAtEnd);
VT_FOLLOWS(Move, stopAtEnd, controllerFlags);
VT_FOLLOWS(Move, controllerFlags, limitCheck);
VT_FOLLOWS(Move, limitCheck, velocityEnd);
VT_FOLLOWS(Move, velocityEnd, velocityMax);
VT_FOLLOWS(Move, velocityMax, accelerationMax);
VT_FOLLOWS(Move, accelerationMax, decelerationMax);
VT_FOLLOWS(Move, decelerationMax, regionEnd);
VT_FOLLOWS(Move, regionEnd, startPosition);
VT_FOLLOWS(Move, startPosition, position);
VT_FOLLOWS(Move, position, delta);
VT_FOLLOWS(Move, delta, length);
VT_FOLLOWS(Move, length, angleToNext);
VT_FOLLOWS(Move, angleToNext, dirStart);
VT_FOLLOWS(Move, dirStart, dirEnd);
VT_FOLLOWS(Move, dirEnd, ratio);
VT_FOLLOWS(Move, ratio, plannerWork);
VT_FOLLOWS(Move, plannerWork, plane);
VT_FOLLOWS(Move, plane, radius);
VT_FOLLOWS(Move, radius, arcLength);
VT_FOLLOWS(Move, arcLength, helixOffset);
VT_FOLLOWS(Move, helixOffset, center);
VT_FOLLOWS(Move, center, planeNormal);
VT_FOLLOWS(Move, planeNormal, angle);
VT_FOLLOWS(Move, angle, angleStart);
VT_FOLLOWS(Move, angleStart, angleEnd);
VT_FOLLOWS(Move, angleEnd, entryPoint);
VT_FOLLOWS(Move, entryPoint, entryLength);
VT_FOLLOWS(Move, entryLength, entryRadius);
VT_FOLLOWS(Move, entryRadius, entryCenter);
VT_FOLLOWS(Move, entryCenter, entryNormal);
VT_FOLLOWS(Move, entryNormal, entrySweep);
VT_FOLLOWS(Move, entrySweep, entryStartAngle);
VT_FOLLOWS(Move, entryStartAngle, entryEndAngle);
VT_FOLLOWS(Move, entryEndAngle, entryDir);
// The exit fields repeat the order of the entry fields, except that no direction follows the end
// angle: backlashOffset comes next.
VT_FOLLOWS(Move, entryDir, exitPoint);
VT_FOLLOWS(Move, exitPoint, exitLength);
VT_FOLLOWS(Move, exitLength, exitRadius);
VT_FOLLOWS(Move, exitRadius, exitCenter);
VT_FOLLOWS(Move, exitCenter, exitNormal);
VT_FOLLOWS(Move, exitNormal, exitSweep);
VT_FOLLOWS(Move, exitSweep, exitStartAngle);
VT_FOLLOWS(Move, exitStartAngle, exitEndAngle);
VT_FOLLOWS(Move, exitEndAngle, backlashOffset);
// Also rules out tail padding and any field appended after backlashOffset.
static_assert(offsetof(Move, backlashOffset) + sizeof(Move::backlashOffset) == sizeof(Move),
              "backlashOffset closes the move payload");

// The absolute figures catch a field whose type changed size.
static_assert(sizeof(Move) == 1808, "size of the move payload");
// The header and payload take 1824 bytes, which leaves 88 for spare, head, count and any padding.
static_assert(sizeof(Rec) == 1912, "size of the record");

// ---- the other payloads ------------------------------------------------------
using Begin = Rec::BeginPayload;
// The union is as large as the move payload, so a change inside a smaller payload need not alter
// the record's size. These links check the field order that the size cannot show.
VT_FOLLOWS(Begin, position, backlash);
VT_FOLLOWS(Begin, backlash, beginArg);
VT_FOLLOWS(Rec::ProbePayload, probeKind, probeArg);
VT_FOLLOWS(Rec::DelayPayload, seconds, syncAfter);
VT_FOLLOWS(Rec::SetPositionPayload, axisMask, positions);
VT_FOLLOWS(Rec::SpindlePayload, direction, rpm);
VT_FOLLOWS(Rec::SpindlePayload, rpm, flag);
VT_FOLLOWS(Rec::SpindleCmdPayload, command, flag);
VT_FOLLOWS(Rec::CoolantPayload, on, flag);
VT_FOLLOWS(Rec::OutputPayload, pin, value);
VT_FOLLOWS(Rec::OutputPayload, value, flag);
VT_FOLLOWS(Rec::OutputPWMPayload, channel, value);
VT_FOLLOWS(Rec::OutputPWMPayload, value, value2);
VT_FOLLOWS(Rec::OutputPWMPayload, value2, flag);
using Transfer = Rec::TransferPayload;
VT_FOLLOWS(Transfer, bus, address);
VT_FOLLOWS(Transfer, address, length);
VT_FOLLOWS(Transfer, length, data);
VT_FOLLOWS(Transfer, data, resultParam);
VT_FOLLOWS(Transfer, resultParam, readMode);
// The link from data to resultParam would still hold if the array grew, because both sides of it
// move together.
static_assert(sizeof(Transfer::data) == 480, "480 data bytes");
VT_FOLLOWS(Rec::MotionModePayload, blend, tolerance);
VT_FOLLOWS(Rec::CommentPayload, subtype, text);
// No field is checked after text, and a longer array could still fit in the 1808 bytes, so its
// length is fixed here.
static_assert(sizeof(Rec::CommentPayload::text) == 1024, "1024 text bytes");
