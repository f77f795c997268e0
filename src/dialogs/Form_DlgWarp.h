#pragma once
// Loads the height-map grid the interpreter corrects Z with on feed moves,
// shows it, switches the warp on and off and sets its resolution. The grid
// lives in the global interpreter's transformation; the table reads it there.
// Cancel puts back the grid and the resolution the dialog opened with (the
// switch acts at once, as on a program line).
//
// Grid file: one point a line; words split at spaces; a word starting with an
// axis letter (either case) and a number sets that axis to the number; other
// words are ignored; missing axes are 0. Lines starting with "/" or ";" and
// blank lines add nothing; a line without an axis word, or with a number run
// into more text, is not read, and the load says so.
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"
#include "core/AxisVec.h"
#include <string>
#include <vector>

class Form_DlgWarp : public DialogFrame, public juce::TableListBoxModel
{
public:
    Form_DlgWarp();
    ~Form_DlgWarp() override;

    /// What a grid-file line holds: nothing (blank, a comment), a point, a
    /// point with a number beyond the range of numbers (never a point: a
    /// height of infinity would send the tool there), or text that is no
    /// point (no axis word, or a number run into more text such as
    /// "X10,Y20").
    enum class GridLine { none, point, outOfRange, unreadable };
    static GridLine ParseLine(const std::string& line, AxisVec& point);
    /// Empties the grid (with undo) and loads `file` into it; false when the
    /// file cannot be read (the grid is then empty).
    bool LoadGrid(const juce::File& file);
    /// What the last load of `file` read and left out, for the operator;
    /// empty when every line was read and the grid is usable.
    juce::String LoadReport(const juce::File& file, bool readable) const;
    /// Load ...'s end: loads `file` and shows LoadReport when not empty.
    void LoadAndReport(const juce::File& file);
    /// Of the last load: the lines skipped as out of range, and the first of them (from 1).
    int GetSkippedLines() const { return report.outOfRange; }
    int GetFirstSkippedLine() const { return report.firstOutOfRange; }
    /// Of the last load: the lines that were no point, and the first of them (from 1).
    int GetUnreadableLines() const { return report.unreadable; }
    int GetFirstUnreadableLine() const { return report.firstUnreadable; }
    /// The grid is used from this many points on.
    static constexpr int minimumPoints = 3;

    MySlider& GetResolution() { return *resolution; }
    juce::TextButton& GetEnableButton() { return *enableButton; }
    juce::TextButton& GetResetButton() { return *resetButton; }
    juce::String GetCountText() const { return countLabel.getText(); }
    juce::TableListBox& GetTable() { return table; }

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void buttonClicked(juce::Button* button) override;

protected:
    juce::String Accept() override;
    void OtherButtonClicked(juce::Button* button) override;

private:
    void Refresh();
    void ShowEnableCaption();
    void ShowCount();
    void RestoreOpeningState();

    MySlider* resolution = nullptr;
    juce::Label countLabel;
    juce::TableListBox table;
    juce::TextButton* loadButton = nullptr;
    juce::TextButton* enableButton = nullptr;
    juce::TextButton* resetButton = nullptr;
    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<AxisVec> openingGrid;
    struct LoadCounts
    {
        int points = 0, outOfRange = 0, firstOutOfRange = 0, unreadable = 0, firstUnreadable = 0;
        juce::String firstUnreadableText;
    };
    LoadCounts report;
    double openingResolution = 1.0;
};
