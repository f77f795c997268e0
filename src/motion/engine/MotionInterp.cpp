/*
 * Measures nine-value axis vectors in groups of three and decides from the current backlash
 * setting which backlash figures an interpolator reports.
 */
#include "motion/engine/MotionInterp.h"
#include <cmath>
#include "core/BacklashType.h"
#include "motion/engine/EngineSettings.h"

double MotionInterp::GroupLength(const double* v, int group)
{
    if (group < 0 || group > 2)
        return 0.0;
    // Group 1 starts at v[3]: with 3, 4, 0 there, the length is 5.
    const double* g = v + 3 * group;
    return std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
}

double MotionInterp::LargestGroup(const double* v)
{
    double best = GroupLength(v, 0);
    for (int g = 1; g < 3; ++g)
    {
        const double l = GroupLength(v, g);
        if (l > best) best = l;
    }
    return best;
}

bool MotionInterp::ReportsBacklash(int axis)
{
    // Loaded once, so both comparisons judge the same value if the setting changes meanwhile.
    const int type = SettingsData::LoadShared(EngineSettings::Current().motorBacklashType);
    return (type == BacklashType::External || type == BacklashType::Internal) && axis >= 0 && axis < 9;
}

bool MotionInterp::ReportsBacklashValue(int axis)
{
    return SettingsData::LoadShared(EngineSettings::Current().motorBacklashType) == BacklashType::Internal && axis >= 0 && axis < 9;
}
