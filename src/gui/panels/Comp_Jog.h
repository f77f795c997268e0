#pragma once
// The jog pad: one button group per displayed axis. Pressing a continuous
// button jogs until the button is released; a step button requests one step.
// While a continuous jog runs a watch timer keeps it alive as long as the
// left mouse button is really held and the program has the focus, and stops
// it otherwise, so a release the button never sees (outside the window, or
// after a focus change) cannot leave the machine moving.
// Broadcasts a change whenever a button is clicked or changes state.
// Message thread only.
#include "gui/panels/Comp_JogButtonV.h"
#include <array>

class Comp_Jog : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::Button::Listener,
                 private juce::Timer
{
public:
    Comp_Jog();
    ~Comp_Jog() override;
    /// Rebuilds the groups from the settings.
    void Build();
    bool IsCrossXY() const { return crossXY; }
    bool IsCrossUV() const { return crossUV; }
    /// The group of `axis`, or null.
    Comp_JogButtonV* GetGroup(int axis) const;
    bool IsWatching() const { return isTimerRunning(); }
    /// One turn of the watch timer (the timer calls it; tests may too).
    void WatchTick();

    void resized() override;
    void paint(juce::Graphics&) override {}
    void buttonClicked(juce::Button*) override;
    void buttonStateChanged(juce::Button*) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    void timerCallback() override { WatchTick(); }
    void StartJog(const Comp_JogDrawableButton& b);
    void StopJog();
    static int RunningBits();
    std::array<std::unique_ptr<Comp_JogButtonV>, 9> groups;
    bool crossXY = false, crossUV = false;
    Comp_JogDrawableButton* held = nullptr;
    /// The button pressed last and not yet released, also after its jog ended.
    const juce::Button* pressed = nullptr;
    /// The refusal a press put on the status line, taken off at its release.
    juce::String shownRefusal;
};
