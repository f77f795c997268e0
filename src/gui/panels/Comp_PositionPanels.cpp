/*
 * Creates one position panel per axis and stacks those the settings ask for from top to bottom.
 * The row number kept in each panel drives the layout: resized clears it, hands rows out in
 * display order, and finally shows just the panels that got one.
 */
#include "gui/panels/Comp_PositionPanels.h"
#include "core/SettingsData.h"
#include "gui/UIStateManager.h"

Comp_PositionPanels::Comp_PositionPanels(int panelMode) : mode(panelMode)
{
    for (int a = 0; a < 9; ++a)
    {
        panels[(size_t) a] = std::make_unique<Comp_PositionPanel>(a, mode);
        addChildComponent(*panels[(size_t) a]);
        UIStateManagerInstance.Add(panels[(size_t) a].get());
    }
}

Comp_PositionPanels::~Comp_PositionPanels()
{
    // Panels are unregistered while they still exist; the array frees them after this body.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) UIStateManagerInstance.Remove(it->get());
}

Comp_PositionPanel* Comp_PositionPanels::GetPanel(int axis) const
{
    return axis >= 0 && axis < 9 ? panels[(size_t) axis].get() : nullptr;
}

void Comp_PositionPanels::resized()
{
    const int w = getWidth() < 20 ? 0 : getWidth() - 20;
    for (auto& p : panels) p->SetRow(-1);
    const SettingsData& s = SettingsDataInstance;
    const int rows = juce::jlimit(0, 9, s.displayNumberOfPosRows);
    int y = 0;
    for (int i = 0; i < rows; ++i)
    {
        // The settings accept 9 as well, which names no axis: a gap like -1.
        Comp_PositionPanel* p = GetPanel(s.displayAxisOrder[i]);
        // A repeated axis also leaves a gap: the order 0, 0, 2 places axis 0 at the top, skips 44
        // pixels and then places axis 2.
        if (p == nullptr || p->GetRow() >= 0)
        {
            y += 44;
            continue;
        }
        p->SetRow(i);
        const int h = juce::jmax(0, juce::jmin(p->GetPreferredHeight(), getHeight() - y));
        p->setBounds(2, y, w, h);
        y += h;
    }
    for (auto& p : panels) p->setVisible(p->GetRow() >= 0);
}
