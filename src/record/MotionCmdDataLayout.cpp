// Compile-time guard of the motion record's layout. Interpolator plug-ins are
// built against this layout, so a reordered, inserted or retyped field must
// fail the build instead of silently shifting every field after it. Every
// field is held to the offset its row in MotionCmdFields.def states; moving a
// row or changing a field's size moves the fields after it off their figures.
#include "record/MotionCmd.h"

#include <cstddef>
#include <type_traits>

using Rec = MotionCmd::Data;

static_assert(std::is_standard_layout<Rec>::value, "offsetof needs a standard-layout record");
static_assert(sizeof(MotionCmd::Type) == 4 && std::is_signed<std::underlying_type_t<MotionCmd::Type>>::value,
              "the record type is a signed 32-bit value");
static_assert(sizeof(void*) == 8, "the record layout is that of x86-64");

// ---- header, payload, spare vector, list -----------------------------------
#define VT_HEAD(type, name, dims, offset, ...) \
    static_assert(offsetof(Rec, name) == (offset), #name " must lie at byte " #offset " of the record");
#define VT_TAIL(type, name, dims, offset) VT_HEAD(type, name, dims, offset)
#include "record/MotionCmdFields.def"

// Every payload starts at byte 16, fits inside the union and is copied as bytes.
#define VT_PAYLOAD(Struct, member, size)                                              \
    static_assert(offsetof(Rec, member) == 16 && sizeof(Rec::Struct) == (size)        \
                      && sizeof(Rec::member) <= sizeof(Rec::move)                     \
                      && std::is_trivially_copyable<Rec::Struct>::value,              \
                  #member " must lie inside the payload with " #size " bytes");
#include "record/MotionCmdFields.def"
static_assert(offsetof(Rec, payloadBytes) == 16 && sizeof(Rec::payloadBytes) == sizeof(Rec::move),
              "payloadBytes spans the payload");

// ---- each payload's fields ---------------------------------------------------
#define VT_FIELD(Struct, type, name, dims, offset, ...) \
    static_assert(offsetof(Rec::Struct, name) == (offset), #name " must lie at byte " #offset " of " #Struct);
#include "record/MotionCmdFields.def"
static_assert(offsetof(Rec::MovePayload, backlashOffset) + sizeof(Rec::MovePayload::backlashOffset)
                  == sizeof(Rec::MovePayload),
              "backlashOffset closes the move payload");

// The absolute figures catch a field whose type changed size.
static_assert(sizeof(Rec::MovePayload) == 1808, "size of the move payload");
static_assert(sizeof(Rec) == 1912, "size of the record");
static_assert(sizeof(Rec::TransferPayload::data) == 480, "480 data bytes");
static_assert(sizeof(Rec::CommentPayload::text) == 1024, "1024 text bytes");
