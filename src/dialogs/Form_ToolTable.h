#pragma once
// Edits tools 1..300 of the global interpreter's tool table on a private copy
// kept sorted by tool number. OK makes the table equal to the copy and saves
// the tool-table file (through a temporary file and a rename); a file that
// cannot be written is reported and the dialog stays open. A table changed
// by OK has the loaded program's preview built again, a program whose check
// stopped at an error included (see GCode_Loader::Recheck). Cancel changes
// nothing. Save and Load write and read the list in the tool-table file
// format. Update keeps a tool's I, J and Q, which the dialog does not show.
// While the machine runs, OK and Save are refused with a message and the
// dialog keeps its edits.
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"
#include "interpreter/tables/ToolTable.h"
#include "settings/widgets/MyBaseComp.h"
#include <vector>

class MyLabel;
class MyTextEditor;

class Form_ToolTable : public DialogFrame, public juce::ListBoxModel
{
public:
    /// A row of three offset sliders under one (empty) caption.
    class MySlider3 : public juce::Component, public MyBaseComp
    {
    public:
        MySlider3(const char* const captions[3], MyBaseComp::Listener* listener);
        MySlider* GetSlider(int i) { return sliders[i]; }

    private:
        juce::OwnedArray<MySlider> owned;
        MySlider* sliders[3] = {};
    };

    Form_ToolTable();
    ~Form_ToolTable() override;

    const std::vector<ToolTableEntry>& GetList() const { return list; }
    juce::ListBox& GetListBox() { return listBox; }
    MySlider& GetNumber() { return *number; }
    MySlider& GetDiameter() { return *diameter; }
    MyTextEditor& GetName() { return *name; }
    /// Offset slider of axis 0..8.
    MySlider& GetOffset(int axis) { return *rows[axis / 3]->GetSlider(axis % 3); }
    juce::TextButton& GetAdd() { return *addButton; }
    juce::TextButton& GetUpdate() { return *updateButton; }
    juce::TextButton& GetDelete() { return *deleteButton; }
    juce::TextButton& GetSave() { return *saveButton; }
    /// The note naming the tools whose lines in the tool table cannot be
    /// read, and the lines a later line of the same tool overrides; null
    /// when there are none.
    juce::Label* GetUnreadableNote() { return unreadableNote; }
    /// One line per tool of the global table whose line cannot be read:
    /// its number, the line's number and text; and one per line a later
    /// line of its tool overrides. Empty when there is none.
    static juce::String UnreadableToolsText();
    /// The same for any table.
    static juce::String LinesNotUsedText(const ToolTable& tools);

    /// The list in the tool-table file format at `file` (temporary file and
    /// rename). False when it could not be written.
    bool SaveList(const juce::File& file) const;
    /// Replaces the list by the tools 1..300 of the tool-table file `file`.
    /// False, with the list unchanged, when it cannot be read. The lines of
    /// the file that are not used (LinesNotUsedText) are in GetLoadNotes().
    bool LoadList(const juce::File& file);
    const juce::String& GetLoadNotes() const { return loadNotes; }

    /// Why OK and Save are refused now (the machine is running); empty
    /// while they may write.
    static juce::String RefusalWhileRunning();
    /// The last refusal of a Save; empty before any.
    const juce::String& GetLastRefusal() const { return lastRefusal; }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow(int) override { return juce::MouseCursor::PointingHandCursor; }

    void OnDoubleChanged(MyBaseComp* source, double value) override;

protected:
    juce::String Accept() override;
    void OtherButtonClicked(juce::Button* button) override;

private:
    int RowOf(int toolNumber) const;
    int SliderNumber() const;
    void FillEditorsFrom(const ToolTableEntry* entry);
    void ReadEditorsInto(ToolTableEntry& entry) const;
    void Add();
    void Update();
    void Delete();
    void ChooseFile(bool save);
    void ShowRefusal(const juce::String& text);

    std::vector<ToolTableEntry> list;
    juce::ListBox listBox;
    MySlider* number = nullptr;
    MySlider* diameter = nullptr;
    MyTextEditor* name = nullptr;
    MySlider3* rows[3] = {};
    juce::TextButton* addButton = nullptr;
    juce::TextButton* updateButton = nullptr;
    juce::TextButton* deleteButton = nullptr;
    juce::TextButton* saveButton = nullptr;
    juce::TextButton* loadButton = nullptr;
    juce::Label* unreadableNote = nullptr;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String lastRefusal;
    juce::String loadNotes;
};
