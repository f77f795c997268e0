#pragma once
// Collects pairs of points (where a feature is in the program, where it
// really is on the machine) and on OK fits a 2-D affine map to them and
// composes it with the program transformation. Points come from zero, the
// selected G-code line, the machine position or the camera, or are typed
// into the table; the list can be saved to and loaded from a point file
// ("%.6lf %.6lf %.6lf %.6lf" a line: source X, Y, destination X, Y).
//
// Values are shown, edited and stored in the display unit; the fit works in
// millimetres, as the transformation does. A fit that cannot be made (fewer
// than three pairs, or sources on one line) is refused with a message and the
// dialog stays open.
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"
#include "core/AxisVec.h"
#include <string>
#include <vector>

class MyComboBox;

struct PointPair
{
    double sx, sy, dx, dy;
};

class Form_DlgPoints : public DialogFrame, public juce::TableListBoxModel
{
public:
    /// The cell editor: a label that selects its row when pressed and stores
    /// an edited value into its pair.
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent(Form_DlgPoints& owner);
        void mouseDown(const juce::MouseEvent& event) override;
        void textWasEdited() override;
        void SetCell(int row, int column);

    private:
        Form_DlgPoints& owner;
        int row = 0;
        int column = 0;
    };

    enum Source { Keep = 1, Zero = 10, GCodeLine = 20, Position = 30, Camera = 40 };

    Form_DlgPoints();
    ~Form_DlgPoints() override;

    /// Fills the source side of `pair` from `sourceId` and the destination side
    /// from `destinationId`; a side whose source is not fully known is kept.
    void FillPair(PointPair& pair, int sourceId, int destinationId) const;
    /// Reads a typed value (decimal comma allowed; 0 when it holds no number)
    /// into field `column` (1..4) of pair `row`.
    void SetCellValue(int row, int column, const juce::String& text);
    /// The pairs to `file` through a temporary file and rename (".txt" added
    /// to a name without a dot). False when it could not be written.
    bool SavePairs(juce::File file) const;
    /// Replaces the pairs by those of `file`; false when it cannot be read
    /// (the list is then empty).
    bool LoadPairs(const juce::File& file);
    /// One point-file line: exactly four numbers; false otherwise.
    static bool ParseLine(const std::string& line, PointPair& pair);

    std::vector<PointPair>& GetPairs() { return pairs; }
    MyComboBox& GetSourceBox() { return *sourceBox; }
    MyComboBox& GetDestinationBox() { return *destinationBox; }
    juce::TableListBox& GetTable() { return table; }
    juce::TextButton& GetAdd() { return *addButton; }
    juce::TextButton& GetUpdate() { return *updateButton; }
    juce::TextButton& GetDelete() { return *deleteButton; }

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;

protected:
    juce::String Accept() override;
    void OtherButtonClicked(juce::Button* button) override;

private:
    juce::String CellText(int row, int column) const;
    void ChooseFile(bool save);
    void Refresh();

    std::vector<PointPair> pairs;
    MyComboBox* sourceBox = nullptr;
    MyComboBox* destinationBox = nullptr;
    juce::TableListBox table;
    juce::TextButton* addButton = nullptr;
    juce::TextButton* updateButton = nullptr;
    juce::TextButton* deleteButton = nullptr;
    juce::TextButton* saveButton = nullptr;
    juce::TextButton* loadButton = nullptr;
    std::unique_ptr<juce::FileChooser> chooser;
};
