/*
 * Looks up the range of a settings key by name and brings values into it. The table comes from the
 * field list in core/SettingsFields.def: each VT_ macro is defined here to make one Add call.
 * Clamp asks Of for the range and ClampInt goes through Clamp, so both follow the same table.
 */
#include "settings/SettingsKeyLimits.h"
#include <climits>
#include <cstring>
#include <map>

namespace
{
void Add(std::map<std::string, SettingsKeyLimits::Limits>& m, const char* name, const char* rule, double lo, double hi)
{
    // Starts unbounded, so a rule other than the three below leaves the key free. Flag and Sign
    // ignore lo and hi.
    SettingsKeyLimits::Limits l;
    if (std::strcmp(rule, "Range") == 0) l = { true, lo, hi };
    else if (std::strcmp(rule, "Flag") == 0) l = { true, 0, 1 };
    else if (std::strcmp(rule, "Sign") == 0) l = { true, -1, 1 };
    m[name] = l;
}

const std::map<std::string, SettingsKeyLimits::Limits>& Table()
{
    static const std::map<std::string, SettingsKeyLimits::Limits> table = [] {
        std::map<std::string, SettingsKeyLimits::Limits> m;
#define VT_INT(name, rule, lo, hi, ...) Add(m, #name, #rule, (double) (lo), (double) (hi));
#define VT_INTS(name, count, rule, lo, hi, ...) Add(m, #name, #rule, (double) (lo), (double) (hi));
#define VT_DBL(name, rule, lo, hi, ...) Add(m, #name, #rule, (double) (lo), (double) (hi));
#define VT_DBLS(name, count, rule, lo, hi, ...) Add(m, #name, #rule, (double) (lo), (double) (hi));
#include "core/SettingsFields.def"
        return m;
    }();
    return table;
}
}

SettingsKeyLimits::Limits SettingsKeyLimits::Of(const std::string& name)
{
    const auto& t = Table();
    auto it = t.find(name);
    return it == t.end() ? Limits() : it->second;
}

double SettingsKeyLimits::Clamp(const std::string& name, double value)
{
    const Limits l = Of(name);
    if (std::isnan(value)) return l.bounded ? l.lo : 0.0;
    // Without a range, infinity becomes 0; with a range of 0..10 it falls through to the next line
    // and gives 10.
    if (!l.bounded) return std::isfinite(value) ? value : 0.0;
    return value < l.lo ? l.lo : (value > l.hi ? l.hi : value);
}

int SettingsKeyLimits::ClampInt(const std::string& name, double value)
{
    // Rounds before clamping, so 3.6 under an upper bound of 3 becomes 4 and then 3.
    double v = Clamp(name, std::nearbyint(value));
    if (v < (double) INT_MIN) v = (double) INT_MIN;
    if (v > (double) INT_MAX) v = (double) INT_MAX;
    return (int) v;
}
