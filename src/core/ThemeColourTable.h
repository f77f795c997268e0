#pragma once
// The theme colours: 17 colour roles in 4 sets (0 dark, 1 medium, 2 light,
// 3 custom, rebuilt from one base colour). Every component of every layer (the
// main window, the panels, the widgets of the settings pages and dialogs) asks
// for a role of the current set (`displayColorSet`) and repaints when role 16
// changes. Loading the settings rebuilds the custom set.
//
// Threads: written at start and by settings changes on the message thread,
// read by painting code on the message thread; no lock.
#include <juce_graphics/juce_graphics.h>

class ThemeColourTable final
{
public:
    static constexpr int roles = 17;
    static constexpr int sets = 4;

    /// Role `role` (0..16) of set `set` (0..3); out-of-range indices are clamped.
    static juce::Colour Get(int role, int set);
    /// Role `role` of the set the settings select.
    static juce::Colour Current(int role);
    /// Rebuilds set `set` from `base`; the fixed sets 0..2 are never changed.
    static void BuildFromBaseColour(int set, juce::Colour base);
    /// 0.3 R + 0.59 G + 0.11 B of the 8-bit channels; alpha does not count.
    static double Brightness(juce::Colour c);
    /// Black on a light background (brightness above 128), else white.
    static juce::Colour ContrastingTextColour(juce::Colour background);
    /// Set 3 back to its initial copy of set 1 (tests).
    static void ResetCustomSet();
};
