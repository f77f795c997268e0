#include "gui/Splash.h"

namespace
{
juce::Image MakeSplashImage()
{
    juce::Image img(juce::Image::ARGB, 420, 220, true);
    juce::Graphics g(img);
    g.fillAll(juce::Colour(0xff136c74));
    g.setColour(juce::Colours::white);
    g.setFont(40.0f);
    g.drawText("Vantrello", img.getBounds().withTrimmedBottom(40), juce::Justification::centred);
    g.setFont(14.0f);
    g.drawText("CNC machine control", img.getBounds().withTrimmedTop(90), juce::Justification::centred);
    return img;
}
}

Splash::Splash()
{
    screen = new juce::SplashScreen("Vantrello", MakeSplashImage(), false);
}

void Splash::DeleteAfterDelay(double seconds)
{
    if (screen != nullptr)
        screen->deleteAfterDelay(juce::RelativeTime::seconds(seconds), true);
    screen = nullptr;
}
