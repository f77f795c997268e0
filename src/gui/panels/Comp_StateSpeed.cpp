/*
 * Stacks the five member rows in the order Rows gives, which registration, removal, height and
 * layout all share. The layout pass copies the display settings into the rows' visibility, and
 * GetTotalHeight goes by that visibility, so the height reflects the settings as of the last
 * resized call.
 */
#include "gui/panels/Comp_StateSpeed.h"
#include "core/SettingsData.h"
#include "gui/UIStateManager.h"

Comp_StateSpeed::Comp_StateSpeed()
{
    for (Comp_Base* row : Rows())
    {
        addAndMakeVisible(row);
        UIStateManagerInstance.Add(row);
    }
}

Comp_StateSpeed::~Comp_StateSpeed()
{
    const std::vector<Comp_Base*> rows = Rows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) UIStateManagerInstance.Remove(*it);
}

std::vector<Comp_Base*> Comp_StateSpeed::Rows()
{
    // The pointers lead to members of the page, so they must not be kept longer than the page
    // lives.
    return { &feed, &spindle, &gcodes, &mcodes, &others };
}

int Comp_StateSpeed::GetTotalHeight()
{
    int h = 0;
    for (Comp_Base* row : Rows())
        if (row->isVisible()) h += row->GetPreferredHeight();
    return h;
}

void Comp_StateSpeed::resized()
{
    const SettingsData& s = SettingsDataInstance;
    // Visibility is set before the loop, which skips hidden rows so that later ones move up.
    gcodes.setVisible(s.displayStateGCodes != 0);
    mcodes.setVisible(s.displayStateMCodes != 0);
    others.setVisible(s.displayStateOtherCodes != 0);
    const int w = getWidth() < 20 ? 0 : getWidth() - 20;
    int y = 0;
    for (Comp_Base* row : Rows())
    {
        if (!row->isVisible()) continue;
        // The code rows wrap to the width they get: give it before asking their height.
        row->setSize(w, row->getHeight());
        const int h = juce::jmax(0, juce::jmin(row->GetPreferredHeight(), getHeight() - y));
        row->setBounds(2, y, w, h);
        y += h;
    }
}
