/*
 * Paints the splash from a logo rendered once in the constructor, a two-coloured name and the
 * version lines. The hardware line is drawn only when a controller state exists, from a snapshot
 * taken at each paint.
 */
#include "gui/Splash.h"
#include "gui/IconImages.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"

Splash::Splash() : juce::SplashScreen("Vantrello", 400, 180, false)
{
    const juce::MemoryBlock& icon = IconImages::ProgramIcon();
    // The base constructor has already put the window up without a logo, so a repaint must follow.
    logo = RenderIconImage(135, icon.getData(), (int) icon.getSize(), juce::Colour(0xFF40406B));
    repaint();
}

Splash::~Splash() = default;

void Splash::DeleteAfterDelay(double seconds)
{
    deleteAfterDelay(juce::RelativeTime::seconds(seconds), true);
}

juce::String Splash::HardwareText(int controllerKind, int firmwareVersion)
{
    if (controllerKind <= 1 || firmwareVersion <= 0) return "HW: ---";
    const juce::String digits(firmwareVersion);
    // The number is read as decimal digits in groups of four, two and two: 20180424 becomes
    // 2018.04.24. A shorter number only leaves later groups short or empty, since substring stops
    // at the end.
    return "HW: " + digits.substring(0, 4) + "." + digits.substring(4, 6) + "." + digits.substring(6, 8);
}

void Splash::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    g.drawImageAt(logo, 10, 0);

    juce::AttributedString title;
    title.setWordWrap(juce::AttributedString::none);
    const juce::Font serif(juce::Font::getDefaultSerifFontName(), 50.0f, juce::Font::plain);
    title.append("Van", serif, juce::Colour(0xFF40406B));
    title.append("trello", serif, juce::Colour(0xFF34312F));
    title.draw(g, juce::Rectangle<float>(140.0f, 45.0f, (float) getWidth() - 140.0f, 50.0f));

    g.setColour(juce::Colours::black);
    g.drawRect(getLocalBounds(), 1);
    g.setFont(juce::Font(16.0f));
    g.drawText(juce::String("SW: ") + softwareVersion, 15, 130, 200, 20, juce::Justification::centredLeft);
    if (ControllerStateInstance != nullptr)
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        g.drawText(HardwareText(s.kind, s.firmwareVersion), 15, 150, 200, 20, juce::Justification::centredLeft);
    }
}
