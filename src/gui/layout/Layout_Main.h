#pragma once
// The main form's layout: the left column and the right area (3D view and
// G-code panel) side by side with a bar between them; the bar's size is the
// left column's width (setting displayBar1), kept across restarts.
// Threads: message thread.
#include "gui/layout/Layout_MainLeft.h"
#include "gui/layout/Layout_MainRight.h"

class Layout_Main final : public juce::Component
{
public:
    Layout_Main(Comp_OpenGL* view, Comp_GCode* gcode);

    PanelSplit& GetMainSplit() { return split; }
    Layout_MainLeft& GetLayoutMainLeft() { return left; }
    Layout_MainRight& GetLayoutMainRight() { return right; }
    void SetLeftColumnWidth(int width);
    void SetGCodePanelSize(int width) { right.SetGCodePanelSize(width); }

    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    PanelSplit split;
    Layout_MainLeft left;
    Layout_MainRight right;
    PanelManagerBar bar { split };
};
