#include "gui/layout/Layout_Main.h"
#include "core/SettingsData.h"

Layout_Main::Layout_Main(Comp_OpenGL* view, Comp_GCode* gcode) : right(view, gcode)
{
    split.Init(0);
    split.SetFirst(&left, 250);
    split.SetSecond(&right, 100);
    split.SetBar(&bar, 3, SettingsDataInstance.displayBar1, 0);
    addAndMakeVisible(left);
    addAndMakeVisible(right);
    addAndMakeVisible(bar);
}

void Layout_Main::SetLeftColumnWidth(int width)
{
    SettingsDataInstance.displayBar1 = width;
    split.SetBar(&bar, 3, width, 0);
    resized();
}

void Layout_Main::resized()
{
    const int h = getHeight() >= 0 ? getHeight() + 1 : 0;
    split.Layout({ 0, 0, getWidth(), h });
    SettingsDataInstance.displayBar1 = split.GetSize();
}

void Layout_Main::mouseDown(const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent()) top->grabKeyboardFocus();
}
