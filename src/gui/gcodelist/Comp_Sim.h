#pragma once
// The simulation bar under the G-code list: one slider whose value 0..1 is a
// fraction of the previewed path length. Moving it puts the simulated tool at
// that point of the path and selects the line that produced it (without
// moving the tool again).
//
// Threads: message thread only. Every vertex read holds the preview builder's
// lock as reader, released between steps: a rebuild started meanwhile makes
// the next read find no vertex and the walk stop.
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_GCode;
class GCode_Loader;

class Comp_Sim final : public juce::Component, private juce::Slider::Listener
{
public:
    /// `panel`: the G-code panel that owns the bar (rows are selected there).
    explicit Comp_Sim(Comp_GCode& panel);
    ~Comp_Sim() override;

    juce::Slider& GetSlider() { return slider; }
    double GetPosition() const { return slider.getValue(); }
    /// Clamped to the range; the listener is not told.
    void SetPositionSilently(double v);
    /// Clamped to the range; the value-changed rule runs (asynchronously).
    void SetPosition(double v);

    /// The value-changed rule for value v (public for tests).
    void Simulate(double v);

    void resized() override;

private:
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void HideTool();

    Comp_GCode& panel;
    juce::Slider slider;
};
