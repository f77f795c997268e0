#pragma once
// The range a settings key accepts when the record is loaded, so that a page
// never stores a value the next load would change behind the user's back
// (a value shown after reopening the dialog that differs from the one set).
// Keys loaded as read (no range) pass unchanged; flags accept 0 and 1; signs
// -1..1.
//
// Threads: any; the table is built once, on first use.
#include "core/MathUtil.h"
#include <cmath>
#include <string>

namespace SettingsKeyLimits
{
struct Limits
{
    bool bounded = false;
    double lo = 0, hi = 0;
};

/// The limits of field `name` (array fields by their name without index);
/// unbounded for a name the record does not have.
Limits Of(const std::string& name);

/// `value` clamped into the key's range; a value that is not finite gives the
/// nearest bound's side (the lower bound for NaN) so nothing unloadable is stored.
double Clamp(const std::string& name, double value);

/// Rounds to the nearest integer, halves to even, then clamps into the key's
/// range and into the int range.
int ClampInt(const std::string& name, double value);
}

/// Stores `value` into field `field` of the record `rec` inside the key's range.
#define VT_STORE_INT(rec, field, value) ((rec)->field = SettingsKeyLimits::ClampInt(#field, (value)))
#define VT_STORE_DBL(rec, field, value) ((rec)->field = SettingsKeyLimits::Clamp(#field, (value)))
#define VT_STORE_INT_AT(rec, field, i, value) ((rec)->field[i] = SettingsKeyLimits::ClampInt(#field, (value)))
#define VT_STORE_DBL_AT(rec, field, i, value) ((rec)->field[i] = SettingsKeyLimits::Clamp(#field, (value)))
