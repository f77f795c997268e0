#pragma once
// The base of every panel and row of the status area: a component that the
// user-interface timer refreshes (UIState), with the value, large and
// caption fonts. Its container registers it with the refresh and removes it
// before destroying it. Message thread only.
#include "gui/UIState.h"
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_Base : public juce::Component, public UIState
{
public:
    Comp_Base();
    ~Comp_Base() override = default;
    void UpdateState() override {}
    /// The height the container gives this row.
    virtual int GetPreferredHeight() { return (int) valueFont.getHeight() + 2; }

    /// A themed colour follows theme role 4 until it is set by hand.
    struct ThemedColour
    {
        juce::Colour colour;
        bool followsTheme = true;
        /// Keeps `c`; a colour other than the current role 4 stops following for good.
        void Set(juce::Colour c);
        /// True when it follows the theme and role 4 has changed (then it is taken).
        bool TakeThemeChange();
    };
    static ThemedColour InitialThemedColour();
    /// Text colours `c`, every background and outline transparent.
    static void ColourLabel(juce::Label& label, juce::Colour c);

protected:
    /// The two-tone line that closes a row at its bottom edge.
    static void PaintRowRule(juce::Graphics& g, int width, int height);

    juce::Font valueFont, largeFont, captionFont;
};
