#pragma once
// The right area of the main layout: the 3D view and the G-code panel side
// by side with a bar between them; the bar's size is the G-code panel's
// width (setting displayBar2). The 3D view is placed once more 100 ms after
// the last layout or paint, which settles its GL surface after a resize.
// Both panes belong to the start-up sequence (the program-wide 3D view and
// G-code panel); a pane that does not exist stays empty.
// Threads: message thread.
#include "gui/layout/PanelManagerBar.h"
#include <memory>

class Comp_OpenGL;
class Comp_GCode;

class Layout_MainRight final : public juce::Component, private juce::Timer
{
public:
    Layout_MainRight(Comp_OpenGL* view, Comp_GCode* gcode);
    ~Layout_MainRight() override;

    PanelSplit& GetSplit() { return split; }
    Comp_OpenGL* GetView() { return view; }
    Comp_GCode* GetGCode() { return gcode; }
    void SetGCodePanelSize(int width);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    void timerCallback() override;

    PanelSplit split;
    Comp_OpenGL* view;
    Comp_GCode* gcode;
    PanelManagerBar bar { split };
    bool placeAgain = false;
};
