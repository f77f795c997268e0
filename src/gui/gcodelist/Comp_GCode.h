#pragma once
// The G-code panel: one list row per line of the loaded program with syntax
// colours and a bookmark column, the simulation bar and the MDI line below.
// Selecting rows highlights those lines in the 3D view, puts the simulated
// tool at the end of the selected line and moves the bar to its path length.
//
// The list never copies the program: rows are read from the program store
// while they are painted, and only visible rows are painted, so a program of
// millions of lines scrolls as fast as a short one. Rows exist only while the
// preview builder reports a finished load, or a build that stopped at an
// error: its rows are shown with the failed line marked, nothing to walk.
//
// Coordinates: GetSelectedPosition is in program coordinates (what the "move
// to selected line" commands and the system parameters use); the marker in
// the 3D view is placed at the path point, display origins included.
//
// Threads: message thread only, except SelectRowNoSimUpdateASync (any thread)
// and the GCodePanelView reads (any thread; they read copies kept under a
// lock of their own).
#include "gui/gcodelist/Comp_MDI.h"
#include "gui/gcodelist/Comp_Sim.h"
#include "gui/gcodelist/GCodeTokeniser.h"
#include "interpreter/ports/GCodePanelView.h"
#include "view3d/View3DInstances.h"
#include "command/dispatch/CommandInstances.h"
#include "core/AxisVec.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>
#include <unordered_set>
#include <vector>

class GCode_Loader;
class GCodePanelCommands;
namespace Interpreter { class LineListCls; }

/// The program's tool at a point of the path: the tool number and the tool
/// length in force; `known` false where the path does not say.
struct PathPointTool
{
    bool known = false;
    int tool = 0;
    double length = 0.0;
};

class Comp_GCode final : public juce::Component,
                         public juce::ListBoxModel,
                         public juce::KeyListener,
                         public GCodePanelView,
                         public LineListSelection,
                         public GCodePanelControl
{
public:
    /// Null `loader` / `program`: the program-wide builder and store at each
    /// use. `commands` may be null: menus and slash lines then do nothing.
    explicit Comp_GCode(GCode_Loader* loader = nullptr, Interpreter::LineListCls* program = nullptr,
                        GCodePanelCommands* commands = nullptr);
    ~Comp_GCode() override;

    GCode_Loader* GetLoader() const;
    Interpreter::LineListCls* GetProgram() const;
    juce::ListBox& GetList() { return list; }

    // ---- selection and position
    AxisVec GetSelectedPosition() const override;
    double GetSelectedClearance() const override;
    double GetSelectedPlungeFeed() const override;
    bool GetSelectedTool(int& tool, double& length) const override;
    using PointTool = PathPointTool;
    /// The tool with which `loader`'s vertex `vertex` was placed (hold
    /// the loader's lock as reader).
    static PointTool ToolOfVertex(const GCode_Loader& loader, int vertex);
    /// `clearance`: the program's clearance height before the point;
    /// `plungeFeed`: the feed it goes down into the work at by the point.
    /// `tool`: the program's tool there.
    void SetSelectedPosition(const AxisVec& p, double clearance = AxisVec::Nan(), double plungeFeed = AxisVec::Nan(),
                             const PointTool& tool = {});
    /// The same from a path point (display origins included).
    void SetSelectedPathPosition(const AxisVec& pathPoint, double clearance = AxisVec::Nan(),
                                 double plungeFeed = AxisVec::Nan(), const PointTool& tool = {});
    int GetSelectedRow() const override;
    int GetLineCount() const { return RowCount(); }
    void SelectRow(int row) override;
    void SelectRowNoSimUpdate(int row);
    /// The executing line of a run, from any thread: selected as
    /// SelectRowNoSimUpdate does, and its end point becomes the selected
    /// position (what the position view's G-code page shows), without moving
    /// the simulated tool or the slider.
    void SelectRowNoSimUpdateASync(int row);
    void RefreshLines();

    // ---- navigation
    void SelectNextLine() override;
    void SelectPreviousLine() override;
    void SelectNextPage() override;
    void SelectPreviousPage() override;
    void StepSimulation(double delta) override;

    // ---- searches (rows; -1 when nothing is found or nothing is loaded)
    void SelectNextComment() override;
    int FindPreviousToolWord(int from) const;
    int FindNextToolWord(int from) const;
    int FindPreviousSpindleWord(int from) const;
    int FindNextSpindleWord(int from) const;
    void SelectNextToolChange() override;
    void SelectNextSpindleWord() override;

    // ---- bookmarks
    int GetFirstBookmark() const { return bookmarkRows.empty() ? 0 : bookmarkRows.front(); }
    int GetLastBookmark() const { return bookmarkRows.empty() ? 0 : bookmarkRows.back(); }
    std::vector<int> GetBookmarks() const override { return bookmarkRows; }
    bool IsBookmarked(int row) const { return bookmarks.count(row) != 0; }
    void SelectNextBookmark() override;
    void SelectPreviousBookmark() override;
    void SelectAllBookmarks() override;
    void ToggleBookmarks() override;
    void ClearBookmarks() override;
    void BookmarkRange(int first, int last);
    void BookmarkToolBlock() override;
    void BookmarkSpindleBlock() override;

    // ---- MDI
    Comp_MDI& GetMDI() { return mdi; }
    Comp_Sim& GetSim() { return sim; }
    void FocusMDI() override;
    void ShowMDIHistory() override;
    void ClearMDIHistory() override;

    // ---- framework
    int getNumRows() override { return RowCount(); }
    /// The store's line count while a preview is loaded or after a build
    /// that stopped at an error, else 0.
    int RowCount() const;
    /// The row marked as the one the last build stopped at; -1 when none.
    int ErrorRow() const;
    /// Laid over the row of the error at 30 %.
    static constexpr uint32_t errorRowColour = 0xFFFF0000u;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool, juce::Component*) override { return false; }

private:
    int RowsOnScreen() const;
    int CurrentRow() const;
    void SelectRowInternal(int row);
    void FollowSelectionWithSimulation(int first);
    /// Where row `first` ends on the previewed path: the last point of the
    /// nearest line at or above it (at most lookBackRows up) that moved, and
    /// its path length. onPath is false when there is no such point; length
    /// is negative when the slider has no place for the row either.
    struct RowPathPoint
    {
        AxisVec point;
        float length = -1.0f;
        bool onPath = false;
        double clearance = AxisVec::Nan();
        double plungeFeed = AxisVec::Nan();
        PointTool tool;
    };
    RowPathPoint PathPointOfRow(int first) const;
    void StoreSelectedPosition(const AxisVec& p, double clearance, double plungeFeed, const PointTool& tool);
    void ToggleRow(int row);
    void MeasureFonts();
    void ShowMenu(bool onRow);
    juce::String RowText(int row) const;
    static void RequestRepaint();

    GCode_Loader* const fixedLoader;
    Interpreter::LineListCls* const fixedProgram;
    GCodePanelCommands* const commands;

    juce::ListBox list;
    Comp_Sim sim;
    Comp_MDI mdi;
    int appliedThemeSet = -1;
    juce::Font numberFont, codeFont;
    float numberDigitWidth = 8.0f, numberColumnWidth = 16.0f, codeCharWidth = 8.0f;
    std::unordered_set<int> bookmarks;
    std::vector<int> bookmarkRows;   // ascending
    // The loader's program serial the rows show, and the rows selected in it
    // while it is drawn again (GCode_Loader::GetProgramSerial).
    uint32_t listedProgram = 0;
    juce::SparseSet<int> keptRows;
    /// A row chosen while the same program's rows were away (being drawn
    /// again); it is selected when they come back. -1 when none.
    int pendingRow = -1;
    bool moveSimulation = true;
    mutable std::vector<GCodeTokeniser::Run> runs;   // reused while painting

    mutable std::mutex viewLock;   // guards the copies below
    AxisVec selectedPosition;
    double selectedClearance = AxisVec::Nan();
    double selectedPlungeFeed = AxisVec::Nan();
    PointTool selectedTool;
    int selectedRow = -1;
};
