#pragma once
// The splash screen: a framework splash titled with the product name that
// deletes itself after the delay its creator gives, or at the first click.
#include <juce_gui_extra/juce_gui_extra.h>

class Splash
{
public:
    Splash();
    /// Deletes the splash once `seconds` have passed or at a click.
    void DeleteAfterDelay(double seconds);

private:
    juce::SplashScreen* screen = nullptr;  // owned by the framework once shown
};
