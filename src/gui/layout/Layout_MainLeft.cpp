/*
 * Stacks the left column's panels from top to bottom and keeps them in step with the settings.
 * resized() hands out strips of the height, each reducing what is left for the next, and decides
 * whether the jog pad shows. Refresh() rebuilds the pad if needed, then lays out pages, tabs and
 * column in that order.
 */
#include "gui/layout/Layout_MainLeft.h"
#include "command/dispatch/Command.h"
#include "core/SettingsData.h"
#include "gui/UIStateManager.h"

Layout_MainLeft::Layout_MainLeft()
{
    const juce::File profile = Command::GetProfileFolder();
    states = std::make_unique<Comp_StateTab>(profile.isDirectory() ? profile : juce::File());
    jog = std::make_unique<Comp_Jog>();
    jog->setName("Jog");
    addAndMakeVisible(positions);
    addAndMakeVisible(*states);
    addChildComponent(*jog);
    addAndMakeVisible(jogPanel);
    UIStateManagerInstance.Add(&jogPanel);
}

Layout_MainLeft::~Layout_MainLeft()
{
    // The manager holds a pointer to the panel, so it is removed before the member is destroyed.
    UIStateManagerInstance.Remove(&jogPanel);
}

void Layout_MainLeft::resized()
{
    const SettingsData& s = SettingsDataInstance;
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<int> area(1, 1, juce::jmax(0, w - 1), juce::jmax(0, h - 1));
    int y = area.getY(), left = area.getHeight();
    auto take = [&](int want) {
        // A strip is cut to what is left and never negative, so a low window gives empty panels.
        const int got = juce::jlimit(0, juce::jmax(0, left), want);
        const int at = y;
        y += got;
        left -= got;
        return juce::Rectangle<int>(area.getX(), at, area.getWidth(), got);
    };
    // Three rows want 3 * 44 + 33 = 165; at a height of 300 the cap leaves 79.
    positions.setBounds(take(juce::jmin(juce::jlimit(1, 9, s.displayNumberOfPosRows) * 44 + 33, h - 221)));
    take(3);
    const bool padShown = s.displayJogPanel != 0;
    jog->setVisible(padShown);
    const int j = padShown ? 120 : 0;
    // Keeps 47 for the jog speed panel (44 high plus spacing) and 120 for the pad when it shows.
    states->setBounds(take(juce::jmin(left - 47 - j, left)));
    if (padShown)
    {
        // The pad sets its own width from its groups.
        const juce::Rectangle<int> r = take(juce::jmin(120, left));
        jog->setBounds(r.getX(), r.getY(), jog->getWidth(), r.getHeight());
        // setBounds calls resized() just when the size changes, so the pad is laid out explicitly.
        jog->resized();
    }
    const int width = area.getWidth() + 1 <= 17 ? 0 : area.getWidth() + 1 - 18;
    const int height = juce::jmin(44, left - 1);
    if (height > 0) jogPanel.setBounds(area.getX() - 1, y + 1, width, height);
    else jogPanel.setBounds(area.getX() - 1, y, width, 0);
}

void Layout_MainLeft::Refresh()
{
    const SettingsData& s = SettingsDataInstance;
    // The pad is about to be shown with these settings even when it is hidden now.
    if (s.displayJogPanel != 0 && (jog->IsCrossXY() != (s.displayJogCrossXY != 0) || jog->IsCrossUV() != (s.displayJogCrossUV != 0)))
        jog->Build();
    // Called directly because a settings change can leave the pages' sizes as they were.
    for (Comp_PositionPanels* page : { &positions.GetWorkPage(), &positions.GetMachinePage(), &positions.GetMotorsPage(),
                                       &positions.GetGCodePage() })
        page->resized();
    states->GetSpeedPage().resized();
    states->GetIOPage().resized();
    for (int i = 0; i < states->GetUserPageCount(); ++i) states->GetUserPage(i)->resized();
    positions.resized();
    states->resized();
    resized();
}

void Layout_MainLeft::ToggleOverrideControls(bool spindle)
{
    // The cast gives both branches the base type, so the result refers to the panel itself.
    Comp_BasePanelOvrd& panel = spindle ? static_cast<Comp_BasePanelOvrd&>(states->GetSpeedPage().GetSpindlePanel())
                                        : states->GetSpeedPage().GetFeedPanel();
    panel.SetOverrideVisible(!panel.IsOverrideVisible());
}

void Layout_MainLeft::mouseDown(const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent()) top->grabKeyboardFocus();
}
