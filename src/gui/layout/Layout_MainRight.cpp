/*
 * Shares the right area between two panes it does not own and places the view again after a delay.
 * resized() runs the split, stores its size and starts a timer; each paint restarts the countdown,
 * and the callback then corrects the view once and stops.
 */
#include "gui/layout/Layout_MainRight.h"
#include "core/SettingsData.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "view3d/Comp_OpenGL.h"

Layout_MainRight::Layout_MainRight(Comp_OpenGL* v, Comp_GCode* g) : view(v), gcode(g)
{
    split.Init(0);
    split.SetFirst(view, 50);
    split.SetSecond(gcode, 50);
    split.SetBar(&bar, 3, SettingsDataInstance.displayBar2, 1);
    if (view != nullptr) addAndMakeVisible(*view);
    if (gcode != nullptr) addAndMakeVisible(*gcode);
    addAndMakeVisible(bar);
}

Layout_MainRight::~Layout_MainRight()
{
    stopTimer();
    // The panes outlive the layout only when the start-up deletes them later.
    if (view != nullptr) removeChildComponent(view);
    if (gcode != nullptr) removeChildComponent(gcode);
}

void Layout_MainRight::SetGCodePanelSize(int width)
{
    SettingsDataInstance.displayBar2 = width;
    split.SetBar(&bar, 3, width, 1);
    resized();
}

void Layout_MainRight::resized()
{
    stopTimer();
    split.Layout(getLocalBounds());
    SettingsDataInstance.displayBar2 = split.GetSize();
    repaint();
    placeAgain = true;
    startTimer(100);
}

void Layout_MainRight::paint(juce::Graphics&)
{
    // Leaves placeAgain alone, so a tick after a mere paint stops the timer without moving the
    // view.
    stopTimer();
    startTimer(100);
}

void Layout_MainRight::mouseDown(const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent()) top->grabKeyboardFocus();
}

void Layout_MainRight::timerCallback()
{
    if (placeAgain && split.IsFirstVisible() && view != nullptr)
    {
        juce::Rectangle<int> r = split.IsSecondVisible() ? split.GetFirstBounds() : getLocalBounds();
        // One pixel is left free above and below: 600 becomes 598, which differs from the split's
        // bounds and so forces a real resize.
        view->setBounds(r.getX(), r.getY() + 1, r.getWidth(), std::max(r.getHeight() - 2, 0));
    }
    placeAgain = false;
    stopTimer();
}
