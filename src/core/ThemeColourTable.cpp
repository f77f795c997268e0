/*
 * Holds the theme colours as ARGB values in one table indexed by role and set, filled from the
 * built-in values during static initialisation. Reads go through Get, which clamps both indices,
 * so an out-of-range set number in the settings still yields a colour. Sets 0 to 2 stay as filled;
 * set 3 is the custom one, derived from a single base colour by BuildFromBaseColour or put back by
 * ResetCustomSet.
 */
#include "core/ThemeColourTable.h"
#include "core/SettingsData.h"
#include <algorithm>

namespace
{
// Role-major: the four sets of one role side by side; set 3 starts as set 1.
const uint32_t initial[ThemeColourTable::roles][3] = {
    { 0xFF3090BB, 0xFF3090BB, 0xFF3090BB }, { 0xFFE84F4F, 0xFFE84F4F, 0xFFE84F4F },
    { 0xFF39FF14, 0xFF39FF14, 0xFF006400 }, { 0xFFFFA500, 0xFFFFA500, 0xFFA0522D },
    { 0xFFC8C8C8, 0xFFF5F5F5, 0xFF343434 }, { 0xFF454545, 0xFF6A6A6A, 0xFFEAEAEA },
    { 0xFF141414, 0xFF383838, 0xFFAAAAAA }, { 0xFF484848, 0xFF646464, 0xFFCECECE },
    { 0xFF343434, 0xFF535353, 0xFFE6E6E6 }, { 0xFF454545, 0xFF6A6A6A, 0xFFEAEAEA },
    { 0xFF141414, 0xFF383838, 0xFFBABABA }, { 0xFF484848, 0xFF646464, 0xFFCECECE },
    { 0xFF343434, 0xFF535353, 0xFFE6E6E6 }, { 0xFF343434, 0xFF535353, 0xFFE6E6E6 },
    { 0xFF343434, 0xFF535353, 0xFFE6E6E6 }, { 0xFF141414, 0xFF282828, 0xFFE6E6E6 },
    { 0xFF343434, 0xFF535353, 0xFFE6E6E6 },
};

uint32_t table[ThemeColourTable::roles][ThemeColourTable::sets];

// Filled during static initialisation, before any start-up code runs.
const bool filled = [] {
    for (int r = 0; r < ThemeColourTable::roles; ++r)
    {
        for (int s = 0; s < 3; ++s) table[r][s] = initial[r][s];
        table[r][3] = initial[r][1];
    }
    return true;
}();

// Darkening scales each channel towards 0, brightening scales its distance from 255; alpha is kept
// and fractions are cut. With a = 0.5, Darker turns 100 into 66; with a = 0.12, Brighter turns it
// into 116.
uint32_t Channels(juce::Colour c, float factor, bool brighter)
{
    auto ch = [&](juce::uint8 v) -> uint32_t {
        return brighter ? (uint32_t) (255.0f - (float) (255 - v) * factor) : (uint32_t) ((float) v * factor);
    };
    return ((uint32_t) c.getAlpha() << 24) | (ch(c.getRed()) << 16) | (ch(c.getGreen()) << 8) | ch(c.getBlue());
}
uint32_t Darker(juce::Colour c, float a) { return Channels(c, 1.0f / (1.0f + a), false); }
uint32_t Brighter(juce::Colour c, float a) { return Channels(c, 1.0f / (1.0f + a), true); }
}

juce::Colour ThemeColourTable::Get(int role, int set)
{
    (void) filled;
    return juce::Colour(table[std::clamp(role, 0, roles - 1)][std::clamp(set, 0, sets - 1)]);
}

juce::Colour ThemeColourTable::Current(int role)
{
    return Get(role, SettingsDataInstance.displayColorSet);
}

double ThemeColourTable::Brightness(juce::Colour c)
{
    // The weights add up to 1, so the result runs from 0 to 255 like a channel. Pure green gives
    // about 150 and gets black text, pure red 76.5 and gets white.
    return (0.59 * c.getGreen() + 0.3 * c.getRed()) + 0.11 * c.getBlue();
}

juce::Colour ThemeColourTable::ContrastingTextColour(juce::Colour background)
{
    return Brightness(background) > 128.0 ? juce::Colour(0xFF000000) : juce::Colour(0xFFFFFFFF);
}

void ThemeColourTable::BuildFromBaseColour(int set, juce::Colour c)
{
    // The fixed sets are what the custom one borrows its accents from.
    if (set < 3 || set >= sets) return;
    const uint32_t base = c.getARGB();
    table[16][set] = base;
    table[15][set] = Darker(c, 0.9f);
    table[14][set] = table[13][set] = table[12][set] = base;
    table[11][set] = Brighter(c, 0.12f);
    table[10][set] = Darker(c, 0.5f);
    table[9][set] = Brighter(c, 0.15f);
    table[8][set] = base;
    table[7][set] = Brighter(c, 0.12f);
    table[6][set] = Darker(c, 0.5f);
    table[5][set] = Brighter(c, 0.15f);
    // Accents are copied, not computed, from the fixed set that suits the base: set 2 for a bright
    // one, set 0 for a dark one.
    const int from = Brightness(c) > 128.0 ? 2 : 0;
    for (int role : { 4, 1, 2, 0 }) table[role][set] = table[role][from];
}

void ThemeColourTable::ResetCustomSet()
{
    // Reads the constant initial values, the same source the start-up fill uses for this set.
    for (int r = 0; r < roles; ++r) table[r][3] = initial[r][1];
}
