#pragma once
// The draggable bar of a PanelSplit: a drag moves the split's size and lays
// the bar's parent out again.
// Threads: message thread.
#include "gui/layout/PanelSplit.h"

class PanelManagerBar final : public juce::Component
{
public:
    explicit PanelManagerBar(PanelSplit& split);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }

private:
    PanelSplit& split;
    int dragStart = 0;
    bool dragging = false;
};
