/*
 * Builds a fixed list of lamp rows and stacks them from top to bottom. The order of the list sets
 * both a row's place on the page and the index GetRow takes. The constructor makes each row a
 * child and registers it for refresh, and the destructor undoes the registration in reverse order.
 */
#include "gui/panels/Comp_StateIO.h"
#include "gui/UIStateManager.h"
#include "gui/panels/Comp_ValueIOAux.h"
#include "gui/panels/Comp_ValueIOCtrl.h"
#include "gui/panels/Comp_ValueIOExtIn.h"
#include "gui/panels/Comp_ValueIOExtOut.h"
#include "gui/panels/Comp_ValueIOInput.h"
#include "gui/panels/Comp_ValueIOJog.h"
#include "gui/panels/Comp_ValueIOLimit.h"
#include "gui/panels/Comp_ValueIOOutput.h"

Comp_StateIO::Comp_StateIO()
{
    rows.push_back(std::make_unique<Comp_ValueIOOutput>());
    rows.push_back(std::make_unique<Comp_ValueIOInput>());
    rows.push_back(std::make_unique<Comp_ValueIOLimit>());
    rows.push_back(std::make_unique<Comp_ValueIOJog>());
    rows.push_back(std::make_unique<Comp_ValueIOCtrl>());
    rows.push_back(std::make_unique<Comp_ValueIOAux>());
    rows.push_back(std::make_unique<Comp_ValueIOExtIn>(0));
    rows.push_back(std::make_unique<Comp_ValueIOExtIn>(1));
    rows.push_back(std::make_unique<Comp_ValueIOExtOut>(0));
    rows.push_back(std::make_unique<Comp_ValueIOExtOut>(1));
    for (auto& row : rows)
    {
        addAndMakeVisible(*row);
        UIStateManagerInstance.Add(row.get());
    }
}

Comp_StateIO::~Comp_StateIO()
{
    // The rows must leave the refresh list while they still exist: the vector frees them only
    // after this body has run.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) UIStateManagerInstance.Remove(it->get());
}

Comp_ValueIO* Comp_StateIO::GetRow(int i) const
{
    return i >= 0 && i < GetRowCount() ? rows[(size_t) i].get() : nullptr;
}

int Comp_StateIO::GetTotalHeight() const
{
    int h = 0;
    for (const auto& row : rows) h += row->GetPreferredHeight();
    return h;
}

void Comp_StateIO::resized()
{
    const int w = getWidth() < 20 ? 0 : getWidth() - 20;
    int y = 0;
    for (const auto& row : rows)
    {
        // A row that would pass the bottom edge is cut to the room left, and the rows after it get
        // height 0. With a page height of 50 and rows of 30 the heights are 30, 20, 0.
        const int h = juce::jmax(0, juce::jmin(row->GetPreferredHeight(), getHeight() - y));
        row->setBounds(2, y, w, h);
        y += h;
    }
}
