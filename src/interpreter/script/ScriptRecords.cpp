/*
 * Builds Duktape objects whose axis-letter properties read and write a native record in place.
 * PushRecordObject stores the record's address and kind in hidden properties and gives each letter
 * a getter and a setter whose magic number is the value's index. When one of them is called,
 * Record takes the object from `this`, checks the kind and returns the address or null; on null a
 * read gives 0 and a write does nothing. Detach nulls the address and has to run before the record
 * goes away.
 */
#include "interpreter/script/ScriptRecords.h"
#include "interpreter/script/ScriptApi.h"
#include "core/Axis.h"
#include "core/AxisVec.h"
#include "core/Point3.h"
#include <cstdio>
#include <cstring>

namespace
{
// The record's address and its kind: hidden properties, out of reach of
// script code. The kind keeps an accessor taken from one kind of object and
// called on the other from reaching past the end of the smaller record.
const char* const recordKey = "\xFF\xFF" "data";
const char* const kindKey = "\xFF\xFF" "kind";
// Neither kind is 0, which is what duk_get_int gives for a missing property, so a plain object
// used as `this` matches neither.
enum Kind { pointKind = 1, axesKind = 2 };

// Leaves the value stack as it was on both paths, so callers can push their result straight away.
void* Record(duk_context* ctx, Kind kind)
{
    duk_push_this(ctx);
    if (!duk_is_object(ctx, -1))
    {
        duk_pop(ctx);
        return nullptr;
    }
    duk_get_prop_string(ctx, -1, kindKey);
    const bool matches = duk_get_int(ctx, -1) == kind;
    duk_get_prop_string(ctx, -2, recordKey);
    void* record = matches ? duk_get_pointer(ctx, -1) : nullptr;
    duk_pop_3(ctx);
    return record;
}

// An index other than 0 and 1 means z; the magic numbers set for points are 0 to 2.
double* PointValue(Point3* p, int i)
{
    return i == 0 ? &p->x : i == 1 ? &p->y : &p->z;
}

duk_ret_t GetPoint(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    auto* p = static_cast<Point3*>(Record(ctx, pointKind));
    duk_push_number(ctx, p != nullptr ? *PointValue(p, duk_get_current_magic(ctx)) : 0.0);
    return 1;
}

duk_ret_t SetPoint(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    // The conversion comes before the lookup because it can run a script's valueOf, which may
    // throw or lead to the object being detached.
    const double value = duk_to_number(ctx, 0);
    if (auto* p = static_cast<Point3*>(Record(ctx, pointKind))) *PointValue(p, duk_get_current_magic(ctx)) = value;
    return 0;
}

duk_ret_t GetAxis(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    auto* v = static_cast<AxisVec*>(Record(ctx, axesKind));
    duk_push_number(ctx, v != nullptr ? v->axis[duk_get_current_magic(ctx)] : 0.0);
    return 1;
}

duk_ret_t SetAxis(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    // Converted before the lookup for the same reason as in SetPoint.
    const double value = duk_to_number(ctx, 0);
    if (auto* v = static_cast<AxisVec*>(Record(ctx, axesKind))) v->axis[duk_get_current_magic(ctx)] = value;
    return 0;
}

// "X%f Y%f ..." over `count` values (0 for a detached object).
void PushValuesText(duk_context* ctx, const double* values, int count)
{
    // The longest double printed with %f takes 317 characters (sign, 309 digits, point, 6
    // decimals); a space and a letter make 319, so nine values fit.
    char text[9 * 340];
    size_t used = 0;
    for (int i = 0; i < count && used < sizeof(text); ++i)
    {
        const int n = std::snprintf(text + used, sizeof(text) - used, "%s%c%f", i > 0 ? " " : "", Axis::Letters[i],
                                    values != nullptr ? values[i] : 0.0);
        if (n < 0) break;
        used += static_cast<size_t>(n);
    }
    // Some C locales print a decimal comma: "X1,500000" becomes "X1.500000".
    for (char* c = text; *c != 0; ++c)
        if (*c == ',') *c = '.';
    duk_push_string(ctx, text);
}

duk_ret_t PointToString(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    const auto* p = static_cast<const Point3*>(Record(ctx, pointKind));
    const double values[3] = { p != nullptr ? p->x : 0.0, p != nullptr ? p->y : 0.0, p != nullptr ? p->z : 0.0 };
    PushValuesText(ctx, values, 3);
    return 1;
}

duk_ret_t AxesToString(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    const auto* v = static_cast<const AxisVec*>(Record(ctx, axesKind));
    PushValuesText(ctx, v != nullptr ? v->axis : nullptr, AxisVec::Count);
    return 1;
}

void PushRecordObject(duk_context* ctx, void* record, Kind kind, int count, duk_c_function getter,
                      duk_c_function setter, duk_c_function toString)
{
    // This index counts from the stack's bottom, so it stays right while keys and functions are
    // pushed above the object.
    const duk_idx_t object = duk_push_object(ctx);
    duk_push_pointer(ctx, record);
    duk_put_prop_string(ctx, object, recordKey);
    duk_push_int(ctx, kind);
    duk_put_prop_string(ctx, object, kindKey);
    for (int i = 0; i < count; ++i)
    {
        const char name[2] = { Axis::Letters[i], 0 };
        duk_push_string(ctx, name);
        duk_push_c_function(ctx, getter, 0);
        duk_set_magic(ctx, -1, i);
        duk_push_c_function(ctx, setter, 1);
        duk_set_magic(ctx, -1, i);
        // Takes key, getter and setter in the order they were pushed, and pops all three.
        duk_def_prop(ctx, object, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER |
                                      DUK_DEFPROP_CLEAR_CONFIGURABLE | DUK_DEFPROP_SET_ENUMERABLE);
    }
    duk_push_c_function(ctx, toString, 0);
    duk_put_prop_string(ctx, object, "toString");
}
}

namespace ScriptRecords
{
void PushPoint(duk_context* ctx, Point3* record)
{
    PushRecordObject(ctx, record, pointKind, 3, &GetPoint, &SetPoint, &PointToString);
}

void PushAxes(duk_context* ctx, AxisVec* record)
{
    PushRecordObject(ctx, record, axesKind, AxisVec::Count, &GetAxis, &SetAxis, &AxesToString);
}

void Detach(duk_context* ctx, duk_idx_t index)
{
    // A relative index such as -1 would name the pointer pushed next instead of the object, so it
    // is made absolute first.
    const duk_idx_t object = duk_normalize_index(ctx, index);
    duk_push_pointer(ctx, nullptr);
    duk_put_prop_string(ctx, object, recordKey);
}
}
