/*
 * Turns travel limits, display origins and colours from the settings record into dotted GL_POINTS
 * parts. RangesOf gives a group's first two axes as ranges with the origins added; the grid and
 * the limits box both build on them, and the third axis sets the level. Each line goes through
 * AddDotted, which adds one part to the caller's list, so the builders clear that list before
 * anything else.
 */
#include "view3d/SceneGrid.h"
#include "core/SettingsData.h"
#include "view3d/MeshBuilders.h"
#include <algorithm>

using namespace juce::gl;

namespace
{
struct GroupRanges
{
    double aMin, aMax, bMin, bMax;
};

// Limits left at 0 or entered upside down fall back to a square around the origin.
GroupRanges RangesOf(int group)
{
    const SettingsData& s = SettingsDataInstance;
    const int a = 3 * group, b = a + 1;
    GroupRanges r{s.motionLimitNeg[a], s.motionLimitPos[a], s.motionLimitNeg[b], s.motionLimitPos[b]};
    // This applies just when all four limits are 0; a single pair left at 0 stays a range of no
    // width.
    if (r.aMin == 0.0 && r.aMax == 0.0 && r.bMin == 0.0 && r.bMax == 0.0)
        r = {-501.0, 501.0, -501.0, 501.0};
    if (r.aMax < r.aMin)
        r.aMin = -501.0, r.aMax = 501.0;
    if (r.bMax < r.bMin)
        r.bMin = -501.0, r.bMax = 501.0;
    // The origins go on after the fallback, so the default square moves too: with an origin of 100
    // it runs from -401 to 601.
    r.aMin += s.displayAxisOrigin[a];
    r.aMax += s.displayAxisOrigin[a];
    r.bMin += s.displayAxisOrigin[b];
    r.bMax += s.displayAxisOrigin[b];
    return r;
}

void AddDotted(GL_PartList& list, const GL_Extensions* e, const float from[3], const float to[3],
               juce::Colour colour, juce::Colour tick, int phase, float step)
{
    GL_Mesh<LineVertex> mesh;
    BuildTickLine(mesh, from, to, colour, tick, phase, step);
    list.Add(GL_Part::CreateLines(e, GL_POINTS, mesh.vertices.data(), (int) mesh.vertices.size(),
                                  mesh.indices.data(), (int) mesh.indices.size(), GL_STATIC_DRAW));
}

// One half of the grid: columns at rising and falling a, each a dotted line from b0 to b1.
void AddGridHalf(GL_PartList& list, const GL_Extensions* e, const GroupRanges& r, double step, double b0,
                 double b1, float c, int phase, juce::Colour base, juce::Colour major)
{
    auto column = [&](double a, int k) {
        const float from[3] = {(float) a, (float) b0, c}, to[3] = {(float) a, (float) b1, c};
        AddDotted(list, e, from, to, k % 10 == 0 ? major : base, major, phase, (float) step);
    };
    // k counts from the first column, so major columns fall every ten steps from zero, or from
    // aMin when that is positive. A column exactly on aMax is left out.
    int k = 0;
    for (double a = std::max(r.aMin, 0.0); a < r.aMax; a += step, ++k)
        column(a, k);
    if (r.aMin < -step)
    {
        // Zero belongs to the loop above, so this side starts at -step, or at aMax when the whole
        // range lies further down. From -step, k = 1 makes the major columns mirror the positive
        // side: with a step of 20 they fall at 0, 200 and -200. A range of no width gets no
        // column.
        double a = 0.0;
        bool any = true;
        if (-step <= r.aMax)
            a = -step;
        else if (r.aMin < r.aMax)
            a = r.aMax;
        else
            any = false;
        for (k = 1; any; ++k)
        {
            column(a, k);
            a -= step;
            any = a > r.aMin;
        }
    }
}
}

void BuildGrid(GL_PartList& list, const GL_Extensions* e, int group)
{
    list.Clear();
    if (group < 0 || group > 2)
        return;
    const SettingsData& s = SettingsDataInstance;
    const int c = 3 * group + 2;
    const GroupRanges r = RangesOf(group);
    const float cLevel = (float) (std::min(s.motionLimitNeg[c], s.motionLimitPos[c]) + s.displayAxisOrigin[c]);
    const double size = std::max(r.aMax - r.aMin, r.bMax - r.bMin);
    // The default range is 1002 units wide, which gives a step of 20 and 51 columns in each half.
    const double step = size > 20000.0 ? 500.0 : size > 2000.0 ? 50.0 : size > 1000.0 ? 20.0 : 10.0;
    const juce::Colour base(s.color3DGrid);
    const juce::Colour major = base.darker(0.6f);
    if (r.bMax > 0.0)
        AddGridHalf(list, e, r, step, std::max(r.bMin, 0.0), r.bMax, cLevel, 0, base, major);
    // This half begins at -step, or at bMax if that is lower, so the row at zero is not drawn
    // twice.
    if (r.bMin < -step)
        AddGridHalf(list, e, r, step, std::min(-step, r.bMax), r.bMin, cLevel, 9, base, major);
}

void BuildLimitsBox(GL_PartList& list, const GL_Extensions* e, int group)
{
    list.Clear();
    if (group < 0 || group > 2)
        return;
    const SettingsData& s = SettingsDataInstance;
    const int c = 3 * group + 2;
    const GroupRanges r = RangesOf(group);
    const float cMin = (float) (std::min(s.motionLimitNeg[c], s.motionLimitPos[c]) + s.displayAxisOrigin[c]);
    const float cMax = (float) (std::max(s.motionLimitNeg[c], s.motionLimitPos[c]) + s.displayAxisOrigin[c]);
    const float c0 = (float) s.displayAxisOrigin[c];
    const juce::Colour base(s.color3DLimits);
    const juce::Colour dim = base.darker(0.5f);
    // The corners go round the rectangle, so (i + 1) % 4 is the next one and the fourth edge
    // closes it.
    const float corners[4][2] = {{(float) r.aMin, (float) r.bMin}, {(float) r.aMax, (float) r.bMin},
                                 {(float) r.aMax, (float) r.bMax}, {(float) r.aMin, (float) r.bMax}};
    auto rectangle = [&](float level, juce::Colour dots, juce::Colour ticks) {
        for (int i = 0; i < 4; ++i)
        {
            const float from[3] = {corners[i][0], corners[i][1], level};
            const float to[3] = {corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], level};
            AddDotted(list, e, from, to, dots, ticks, 0, 2.5f);
        }
    };
    rectangle(c0, dim, base);
    rectangle(cMin, base, base);
    rectangle(cMax, base, base);
    for (const auto& corner : corners)
    {
        const float from[3] = {corner[0], corner[1], cMin}, to[3] = {corner[0], corner[1], cMax};
        AddDotted(list, e, from, to, base, base, 0, 2.5f);
    }
}

void BuildAxisLines(GL_PartList& list, const GL_Extensions* e, bool showX, bool showY, bool showZ)
{
    list.Clear();
    const juce::Colour colour(SettingsDataInstance.color3DAxes);
    const bool show[3] = {showX, showY, showZ};
    for (int i = 0; i < 3; ++i)
    {
        if (!show[i])
            continue;
        // The lines start at the scene's zero; display origins are not added here.
        const float from[3] = {0.0f, 0.0f, 0.0f};
        float to[3] = {0.0f, 0.0f, 0.0f};
        to[i] = 500.0f;
        AddDotted(list, e, from, to, colour, colour, 0, 1.0f);
    }
}
