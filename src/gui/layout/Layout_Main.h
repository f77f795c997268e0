#pragma once
// The main form's layout: four toolbars (top, left, bottom, right) around the
// left column and the right area (3D view and G-code panel), which sit side
// by side with a bar between them; the bar's size is the left column's width
// (setting displayBar1), kept across restarts. Toolbar buttons run their
// commands; the bottom and right toolbars show only when their button files
// give them items. The toolbars are filled again when the theme's window
// colour changes, so the button faces take the new colours.
// Threads: message thread.
#include "gui/layout/Layout_MainLeft.h"
#include "gui/layout/Layout_MainRight.h"
#include "gui/toolbars/MyToolbarItemFactory.h"
#include <memory>

class Layout_Main final : public juce::Component, public juce::Button::Listener
{
public:
    Layout_Main(Comp_OpenGL* view, Comp_GCode* gcode);
    ~Layout_Main() override;

    PanelSplit& GetMainSplit() { return split; }
    Layout_MainLeft& GetLayoutMainLeft() { return left; }
    Layout_MainRight& GetLayoutMainRight() { return right; }
    void SetLeftColumnWidth(int width);
    void SetGCodePanelSize(int width) { right.SetGCodePanelSize(width); }

    static int GetNumToolbars() { return 4; }
    /// 0 top, 1 left, 2 bottom, 3 right; null for any other index.
    juce::Toolbar* GetToolbar(int index);
    MyToolbarItemFactory* GetToolbarFactory(int index);
    /// Enabled and toggle state of every button from its command's item.
    void UpdateToolbarButtons();
    /// The first button (toolbar and button order) running `commandId` gets
    /// `text` as tooltip; false when there is none.
    bool SetToolbarTooltip(int commandId, const juce::String& text);

    void resized() override;
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void buttonClicked(juce::Button*) override;
    void buttonStateChanged(juce::Button*) override;

private:
    void FillToolbars();

    juce::Colour rememberedColour;
    juce::Toolbar toolbars[4];
    std::unique_ptr<MyToolbarItemFactory> factories[4];
    PanelSplit split;
    Layout_MainLeft left;
    Layout_MainRight right;
    PanelManagerBar bar { split };
    juce::Component::SafePointer<juce::Button> lastHinted;
};
