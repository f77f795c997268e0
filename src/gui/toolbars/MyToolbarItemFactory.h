#pragma once
// The common part of the four toolbars' item factories: a fixed set of
// built-in command buttons (icons) followed by the buttons the user lists in
// the toolbar's button file in the profile folder ("BtnTop.txt", ...). Every
// item is a command: its item id is the command id (built-in buttons) or the
// command id with the top bit set (file buttons); -1, -2 and -3 are the
// framework's separator and spacers. Whoever reads a command id from an item
// id takes the low 28 bits (CommandOf).
//
// A button file line is a command's button name (its menu path with "/" as
// ".", blanks as "_" and file-name characters removed), optionally followed
// by a label; ";" starts a comment line and "---" a separator. A line that
// cannot be used is reported in the application log with the file's name
// and the line's number, and the rest of the file still counts.
//
// Threads: message thread only. The factory lives as long as the main layout;
// the buttons it creates are owned by their toolbar.
#include "gui/toolbars/ToolbarButtonEntry.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits>
#include <map>
#include <vector>

class MyToolbarItemFactory : public juce::ToolbarItemFactory
{
public:
    static constexpr int fileButtonBit = std::numeric_limits<int>::min();  // the top bit
    static constexpr int commandMask = 0x0FFFFFFF;
    static int CommandOf(int itemId) { return itemId & commandMask; }

    struct Problem
    {
        int line = 0;  ///< 1-based
        juce::String text;
    };

    ~MyToolbarItemFactory() override = default;

    void getAllToolbarItemIds(juce::Array<int>& ids) override;
    void getDefaultItemSet(juce::Array<int>& ids) override;
    /// A new button for the item (the toolbar owns it); null for an item id
    /// without a command part.
    juce::ToolbarItemComponent* createItem(int itemId) override;

    /// Appends the file's buttons to the entries; a missing file adds
    /// nothing. Each problem is written to the application log (the log
    /// sink, or the main form's posted log while there is none) naming the
    /// file and line, and returned.
    std::vector<Problem> LoadButtonFile(const juce::File& file);
    /// The same for lines already read (reports name the button file set by
    /// LoadButtonFile, if any).
    std::vector<Problem> ParseButtonLines(const juce::StringArray& lines);
    /// Entries, separator lines included: the bottom and right toolbars are
    /// shown only when this is above 0.
    int GetItemCount() const { return (int) entries.size(); }
    const std::vector<ToolbarButtonEntry>& GetEntries() const { return entries; }
    const juce::File& GetButtonFile() const { return buttonFile; }

    /// Tokens of a button file line: every blank, tab, CR or LF ends one (so
    /// two in a row give an empty token); a double-quoted stretch stays in one
    /// token with its quotes. `unclosedQuote` tells whether the line ended
    /// inside quotes.
    static juce::StringArray Tokenise(const juce::String& line, bool* unclosedQuote = nullptr);
    /// The button name of a menu path ("Machine/Emergency Stop" ->
    /// "Machine.Emergency_Stop").
    static juce::String ButtonNameOf(const juce::String& menuPath);
    /// A text button's default label from the command's full text: its last
    /// segment, trailing blanks, "_" and "." removed, "_" shown as blanks.
    static juce::String LabelOf(const juce::String& fullText);

protected:
    /// `builtIn`: the default items before the file's (separators as -1);
    /// `separatorBeforeEntries`: a separator bar between them and the file's
    /// buttons when there are any. `listener` (not owned) gets every button.
    MyToolbarItemFactory(juce::Button::Listener* listener, std::vector<int> builtIn, bool separatorBeforeEntries);
    /// Reads `fileName` from the profile folder (derived constructors).
    void LoadProfileFile(const char* fileName);

private:
    juce::Button::Listener* listener = nullptr;
    std::vector<int> builtIn;
    bool separatorBeforeEntries = false;
    std::vector<ToolbarButtonEntry> entries;
    juce::File buttonFile;
    // Buttons created for each file item id since the toolbar was last
    // filled: a command listed twice gets each line's own label.
    std::map<int, int> createdSinceFill;
};
