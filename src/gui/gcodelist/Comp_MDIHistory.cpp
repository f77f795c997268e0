/*
 * Shows the remembered MDI texts as selectable rows, hands the selected one to the listener on
 * Return, and reports from its destructor that it has gone, unless the listener was cleared
 * before.
 */
#include "gui/gcodelist/Comp_MDIHistory.h"

Comp_MDIHistory::Comp_MDIHistory(const std::vector<MdiHistoryEntry>& e, Listener* l)
    : entries(e), listener(l), list("MDI History", this)
{
    list.setRowHeight(22);
    list.setOutlineThickness(5);
    list.setMultipleSelectionEnabled(false);
    list.addKeyListener(this);
    addAndMakeVisible(list);
    if (!entries.empty()) list.selectRow(0);
}

Comp_MDIHistory::~Comp_MDIHistory()
{
    list.removeKeyListener(this);
    if (listener != nullptr) listener->historyClosed();
}

void Comp_MDIHistory::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows()) return;
    if (selected)
    {
        g.setColour(juce::Colour(0xFF00BFFFu));
        g.fillRect(2, 2, width - 4, height - 4);
    }
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 20.0f, juce::Font::bold));
    // Only the drawn text is joined: "G0 X1\nG1 Y2" shows as "G0 X1 | G1 Y2", while the entry
    // keeps its line breaks for the listener.
    g.drawText(entries[static_cast<size_t>(row)].text.replace("\n", " | "), 6, 0, width - 8, height,
               juce::Justification::centredLeft, true);
}

bool Comp_MDIHistory::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Other keys return false so that the list can still move its selection; Return is consumed
    // even when no row is selected.
    if (key != juce::KeyPress::returnKey) return false;
    const int row = list.getSelectedRow();
    if (row >= 0 && row < getNumRows() && listener != nullptr)
        listener->historyItemSelected(entries[static_cast<size_t>(row)].text, entries[static_cast<size_t>(row)].commandId);
    return true;
}
