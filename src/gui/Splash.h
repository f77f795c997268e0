#pragma once
// The splash screen shown at start and by "Help/About": the program logo,
// its name, the software version and the controller's firmware version. The
// framework's splash window deletes itself after the delay its creator gives
// (3 s at start, 60 s for About) or at a click.
//
// Threads: message thread only.
#include <juce_gui_extra/juce_gui_extra.h>

class Splash final : public juce::SplashScreen
{
public:
    static constexpr const char* softwareVersion = "2018.4.24";

    /// Creates and shows the splash.
    Splash();
    ~Splash() override;
    /// Hands the splash to the framework, which deletes it after `seconds`
    /// or at the first click. Do not touch it afterwards.
    void DeleteAfterDelay(double seconds);

    void paint(juce::Graphics& g) override;

    /// "HW: YYYY.MM.DD" for a real controller's firmware, else "HW: ---".
    static juce::String HardwareText(int controllerKind, int firmwareVersion);

private:
    juce::Image logo;
};
