#include "settings/widgets/WidgetTheme.h"
#include "core/SettingsData.h"

namespace
{
constexpr int kRoles = 17;
// Sets 0 dark, 1 medium, 2 light; the custom set (3) starts from the medium one.
const uint32_t kTable[3][kRoles] = {
    { 0xff1e2124, 0xff2b2f33, 0xff3a3f44, 0xff4a90d9, 0xffe6e6e6, 0xff50565c, 0xff0c0e10,
      0xff2b2f33, 0xff3c4248, 0xff4a90d9, 0xff80c0ff, 0xffff6060, 0xff60ff60, 0xff101010,
      0xff707070, 0xffffd060, 0xff202020 },
    { 0xff3c4248, 0xff4d545b, 0xff5e666e, 0xff4a90d9, 0xfff0f0f0, 0xff7a838c, 0xff23272b,
      0xff454c53, 0xff5a636b, 0xff4a90d9, 0xff80c0ff, 0xffff6060, 0xff60ff60, 0xff101010,
      0xff8a8a8a, 0xffffd060, 0xff303030 },
    { 0xffe8e8e8, 0xffd8d8d8, 0xffc8c8c8, 0xff2060b0, 0xff202020, 0xffffffff, 0xffa0a0a0,
      0xffe0e0e0, 0xfff4f4f4, 0xff2060b0, 0xff2060b0, 0xffc02020, 0xff20a020, 0xfff8f8f8,
      0xff909090, 0xffb08000, 0xffd0d0d0 },
};
}

juce::Colour WidgetTheme::Role(int role)
{
    if (role < 0 || role >= kRoles) return juce::Colours::black;
    int set = SettingsDataInstance.displayColorSet;
    if (set < 0 || set > 3) set = 1;
    if (set == 3)
    {
        // The custom colour tints the panel gradient; every other role keeps
        // the medium set so texts stay readable on any base colour.
        const juce::Colour base(SettingsDataInstance.displayColorCustom);
        if (role == 7) return base.withAlpha(1.0f);
        if (role == 8) return base.withAlpha(1.0f).brighter(0.2f);
        set = 1;
    }
    return juce::Colour(kTable[set][role]);
}

juce::Colour WidgetTheme::LabelText()
{
    return Role(4).withAlpha(0.9f);
}
