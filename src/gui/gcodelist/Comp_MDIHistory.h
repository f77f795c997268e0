#pragma once
// The MDI line's history pop-up: a list of the entries (newest first) shown
// in a call-out box under the line. Return passes the selected entry to the
// listener; the listener learns when the pop-up goes.
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/// One remembered MDI text: G-code (command id 0) or the command it runs.
struct MdiHistoryEntry
{
    juce::String text;   // may hold several lines separated by "\n"
    int commandId = 0;
};

class Comp_MDIHistory final : public juce::Component, public juce::ListBoxModel, public juce::KeyListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void historyItemSelected(const juce::String& text, int commandId) = 0;
        virtual void historyClosed() = 0;
    };

    /// Copies `entries`; the listener must outlive the pop-up or be cleared.
    Comp_MDIHistory(const std::vector<MdiHistoryEntry>& entries, Listener* listener);
    ~Comp_MDIHistory() override;

    void ClearListener() { listener = nullptr; }
    juce::ListBox& GetList() { return list; }

    int getNumRows() override { return static_cast<int>(entries.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void resized() override { list.setBounds(getLocalBounds()); }
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyPressed(const juce::KeyPress& key) override { return keyPressed(key, this); }

private:
    /// A list box that leaves Return to the pop-up.
    class MyListbox final : public juce::ListBox
    {
    public:
        using juce::ListBox::ListBox;
        bool keyPressed(const juce::KeyPress& key) override
        {
            return key == juce::KeyPress::returnKey ? false : juce::ListBox::keyPressed(key);
        }
    };

    std::vector<MdiHistoryEntry> entries;
    Listener* listener;
    MyListbox list;
};
