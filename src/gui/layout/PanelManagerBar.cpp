/*
 * Turns mouse drags into split sizes. The position is worked out from the bar's place at mouse
 * down plus the whole distance, so rounding or limits do not add up during a drag.
 */
#include "gui/layout/PanelManagerBar.h"

PanelManagerBar::PanelManagerBar(PanelSplit& s) : split(s)
{
    setMouseCursor(split.orientation == 0 ? juce::MouseCursor::LeftRightResizeCursor
                                          : juce::MouseCursor::UpDownResizeCursor);
    setRepaintsOnMouseActivity(true);
}

void PanelManagerBar::paint(juce::Graphics& g)
{
    getLookAndFeel().drawStretchableLayoutResizerBar(g, getWidth(), getHeight(), true, isMouseOver(), dragging);
}

void PanelManagerBar::mouseDown(const juce::MouseEvent&)
{
    dragStart = split.GetBarStart();
    dragging = true;
}

void PanelManagerBar::mouseDrag(const juce::MouseEvent& e)
{
    split.SetBarPosition(dragStart + (split.orientation == 0 ? e.getDistanceFromDragStartX() : e.getDistanceFromDragStartY()));
    // The parent keeps its size, so its resized() must be called directly.
    if (auto* parent = getParentComponent()) parent->resized();
}

void PanelManagerBar::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}
