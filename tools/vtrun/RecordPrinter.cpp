/*
 * Turns a motion record into one line of text, driven by a table instead of code for each kind.
 * The field list is expanded three times: into the Part names, into the PayloadOf accessors and
 * into fieldRows, where each row carries a function that prints its field. Format finds the
 * record's payload in kinds, then walks the sorted rows and calls those whose part and condition
 * match. The C++ type of a field selects the Show overload, and so its notation.
 */
#include "RecordPrinter.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vtrun
{
namespace
{
using Data = MotionCmd::Data;

void Number(std::string& out, double v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.4f", v);
    // Rounding can leave a sign on zero: -0.00003 becomes "-0.0000" and is replaced, while
    // -0.00005123 stays "-0.0001".
    out += std::strcmp(text, "-0.0000") == 0 ? "0.0000" : text;
}

void Name(std::string& out, const char* name)
{
    out += ' ';
    out += name;
    out += '=';
}

void Int(std::string& out, const char* name, long v)
{
    Name(out, name);
    out += std::to_string(v);
}

void Vector(std::string& out, const char* name, const double* v, int n)
{
    Name(out, name);
    for (int i = 0; i < n; ++i)
    {
        if (i > 0) out += ',';
        Number(out, v[i]);
    }
}

// How a field prints follows from its type.
void Show(std::string& out, const char* name, double v)
{
    Name(out, name);
    Number(out, v);
}

// The constraint keeps doubles and arrays out of this overload. Flags, bytes and enums all print
// as plain decimal numbers.
template <class T, std::enable_if_t<std::is_integral<T>::value || std::is_enum<T>::value, int> = 0>
void Show(std::string& out, const char* name, T v)
{
    Int(out, name, static_cast<long>(v));
}

template <std::size_t N>
void Show(std::string& out, const char* name, const double (&v)[N])
{
    Vector(out, name, v, static_cast<int>(N));
}

template <std::size_t N>
void Show(std::string& out, const char* name, const char (&text)[N])
{
    Name(out, name);
    out += '"';
    // The bound N covers a text that fills its array and has no terminating zero.
    out.append(text, strnlen(text, N));
    out += '"';
}

// The payload is passed along only so that the overload for transfer bytes can read its length;
// that one is more specialised and wins for byte arrays in a TransferPayload.
template <class Payload, class T>
void ShowIn(std::string& out, const char* name, const Payload&, const T& v)
{
    Show(out, name, v);
}

// Transfer bytes: as many as the payload's `length` says, never past the array.
template <std::size_t N>
void ShowIn(std::string& out, const char* name, const Data::TransferPayload& t, const uint8_t (&data)[N])
{
    Name(out, name);
    // With an array of N bytes, a length of -1 prints none, leaving just the name and "=", and a
    // length of N + 5 prints N.
    const int n = t.length < 0 ? 0 : (t.length > static_cast<int>(N) ? static_cast<int>(N) : t.length);
    for (int i = 0; i < n; ++i)
    {
        // Room for a comma, two digits and the terminating zero.
        char hex[4];
        std::snprintf(hex, sizeof(hex), i > 0 ? ",%02X" : "%02X", data[i]);
        out += hex;
    }
}

// Which part of the record a field belongs to: the header or one payload.
enum class Part
{
    Head,
#define VT_PAYLOAD(Struct, member, size) Struct,
#include "record/MotionCmdFields.def"
};

// Declared without a body: only the payloads in the field list get a definition, from the
// specialisations below.
template <class Payload>
const Payload& PayloadOf(const Data& r);
#define VT_PAYLOAD(Struct, member, size) \
    template <> const Data::Struct& PayloadOf<Data::Struct>(const Data& r) { return r.member; }
#include "record/MotionCmdFields.def"

enum class When
{
    Always,
    Stop,   ///< a move with a stop or check setting
    Arc,
};

struct FieldRow
{
    Part part;
    int place;   ///< 0: not printed
    When when;
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    void (*show)(std::string&, const Data&);
};

// Each of these macros supplies two initialisers of a FieldRow, place and when: VT_SHOWN_IF_ARC(7)
// becomes 7, When::Arc.
#define VT_HIDDEN 0, When::Always
#define VT_SHOWN(place) place, When::Always
#define VT_SHOWN_IF_STOP(place) place, When::Stop
#define VT_SHOWN_IF_ARC(place) place, When::Arc
const FieldRow fieldRows[] = {
#define VT_HEAD(type, name, dims, offset, vtrun) \
    { Part::Head, vtrun, [](std::string& out, const Data& r) { Show(out, #name, r.name); } },
#define VT_FIELD(Struct, type, name, dims, offset, vtrun)                   \
    { Part::Struct, vtrun, [](std::string& out, const Data& r) {            \
          const Data::Struct& p = PayloadOf<Data::Struct>(r);               \
          ShowIn(out, #name, p, p.name);                                    \
      } },
#include "record/MotionCmdFields.def"
};
#undef VT_HIDDEN
#undef VT_SHOWN
#undef VT_SHOWN_IF_STOP
#undef VT_SHOWN_IF_ARC

/// The printed fields by place.
const std::vector<const FieldRow*>& PrintedRows()
{
    // Built on the first call and then reused. The pointers stay valid because fieldRows lives as
    // long as the program.
    static const std::vector<const FieldRow*> rows = [] {
        std::vector<const FieldRow*> r;
        for (const FieldRow& f : fieldRows)
            if (f.place > 0) r.push_back(&f);
        // Rows with equal places keep their order from the field list.
        std::stable_sort(r.begin(), r.end(), [](const FieldRow* a, const FieldRow* b) { return a->place < b->place; });
        return r;
    }();
    return rows;
}

struct KindRow
{
    MotionCmd::Type type;
    Part part;
};

// Several kinds may share a payload, as the three moves do; the fields they print then differ only
// through When.
const KindRow kinds[] = {
    { MotionCmd::Begin, Part::BeginPayload },          { MotionCmd::MoveTraverse, Part::MovePayload },
    { MotionCmd::MoveLine, Part::MovePayload },        { MotionCmd::MoveArc, Part::MovePayload },
    { MotionCmd::Probe, Part::ProbePayload },          { MotionCmd::Delay, Part::DelayPayload },
    { MotionCmd::SetPosition, Part::SetPositionPayload }, { MotionCmd::Pause, Part::PausePayload },
    { MotionCmd::Spindle, Part::SpindlePayload },      { MotionCmd::SpindleCmd, Part::SpindleCmdPayload },
    { MotionCmd::CoolantMist, Part::CoolantPayload },  { MotionCmd::CoolantFlood, Part::CoolantPayload },
    { MotionCmd::Output, Part::OutputPayload },        { MotionCmd::OutputPWM, Part::OutputPWMPayload },
    { MotionCmd::ExtOut, Part::TransferPayload },      { MotionCmd::TXOut, Part::TransferPayload },
    { MotionCmd::I2C, Part::TransferPayload },         { MotionCmd::Input, Part::TransferPayload },
    { MotionCmd::ExtIn, Part::TransferPayload },       { MotionCmd::Aux, Part::TransferPayload },
    { MotionCmd::THC, Part::THCPayload },              { MotionCmd::WaitInput, Part::TransferPayload },
    { MotionCmd::MotionMode, Part::MotionModePayload }, { MotionCmd::Comment, Part::CommentPayload },
};

bool Holds(When when, const Data& r, Part payload)
{
    switch (when)
    {
    case When::Always: return true;
    case When::Arc: return r.type == MotionCmd::MoveArc;
    // The payload test comes first, so the move members are read only for kinds that carry a move.
    // One nonzero setting among the four is enough to print every field under this condition,
    // including those that are zero.
    case When::Stop:
        // Only probe moves set these; other moves print without them.
        return payload == Part::MovePayload
            && (r.expectSignal != 0 || r.move.stopAtEnd != 0 || r.move.controllerFlags != 0 || r.move.limitCheck != 0);
    }
    return false;
}
}

std::string RecordPrinter::Format(const MotionCmd::Data& record)
{
    std::string out = MotionCmd::Typ2Str(record.type).toStdString();
    // A kind without a payload of its own prints only its header fields.
    Part payload = Part::Head;
    for (const KindRow& k : kinds)
        if (k.type == record.type) payload = k.part;
    // The condition is evaluated last, only for rows that belong to the header or to this record's
    // payload.
    for (const FieldRow* f : PrintedRows())
        if ((f->part == Part::Head || f->part == payload) && Holds(f->when, record, payload)) f->show(out, record);
    return out;
}

// Needs no record, but uses the same helpers, so numbers round as they do in Format. The position
// must point to at least nine doubles.
std::string RecordPrinter::FormatPoint(int line, const double* position, int kind, double feed)
{
    std::string out = "point";
    Int(out, "line", line);
    Int(out, "kind", kind);
    Show(out, "feed", feed);
    Vector(out, "pos", position, 9);
    return out;
}
}
