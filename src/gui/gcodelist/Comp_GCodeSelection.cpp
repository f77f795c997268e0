// Selection, simulation follow-up, navigation and bookmarks of the G-code panel.
#include "gui/gcodelist/Comp_GCode.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include <algorithm>

namespace
{
/// Lines without motion look this far back for the motion before them.
constexpr int lookBackRows = 50;
}

AxisVec Comp_GCode::GetSelectedPosition() const
{
    const std::lock_guard<std::mutex> g(viewLock);
    return selectedPosition;
}

double Comp_GCode::GetSelectedClearance() const
{
    const std::lock_guard<std::mutex> g(viewLock);
    return selectedClearance;
}

double Comp_GCode::GetSelectedPlungeFeed() const
{
    const std::lock_guard<std::mutex> g(viewLock);
    return selectedPlungeFeed;
}

// On false `tool` and `length` are left as the caller passed them.
bool Comp_GCode::GetSelectedTool(int& tool, double& length) const
{
    const std::lock_guard<std::mutex> g(viewLock);
    if (!selectedTool.known) return false;
    tool = selectedTool.tool;
    length = selectedTool.length;
    return true;
}

Comp_GCode::PointTool Comp_GCode::ToolOfVertex(const GCode_Loader& loader, int vertex)
{
    PointTool at;
    at.known = loader.ToolAt(vertex, at.tool, at.length);
    return at;
}

int Comp_GCode::GetSelectedRow() const
{
    const std::lock_guard<std::mutex> g(viewLock);
    return selectedRow;
}

// A point that is not finite takes clearance, feed and tool down with it, so the getters cannot
// return values that belong to an earlier position.
void Comp_GCode::StoreSelectedPosition(const AxisVec& p, double clearance, double plungeFeed, const PointTool& tool)
{
    const std::lock_guard<std::mutex> g(viewLock);
    selectedPosition = p;
    const bool whole = AxisVec::IsFinite(&p);
    selectedClearance = whole ? clearance : AxisVec::Nan();
    selectedPlungeFeed = whole ? plungeFeed : AxisVec::Nan();
    selectedTool = whole ? tool : PointTool();
}

void Comp_GCode::SetSelectedPosition(const AxisVec& p, double clearance, double plungeFeed, const PointTool& tool)
{
    // Stored before the view is looked up, so the position is kept even when there is no 3D view.
    StoreSelectedPosition(p, clearance, plungeFeed, tool);
    PreviewMarkerView* view = PreviewMarkerViewInstance;
    if (view == nullptr) return;
    if (AxisVec::IsFinite(&p))
    {
        AxisVec shown = p;
        for (int k = 0; k < 9; ++k) shown.axis[k] += SettingsDataInstance.displayAxisOrigin[k];
        view->SetSimPosition(true, shown);
    }
    else
    {
        AxisVec zero;
        view->SetSimPosition(false, zero.SetZero());
    }
}

void Comp_GCode::SetSelectedPathPosition(const AxisVec& pathPoint, double clearance, double plungeFeed,
                                         const PointTool& tool)
{
    // The path carries the display origins; the machine and the commands work
    // in program coordinates.
    AxisVec p = pathPoint;
    // The exact inverse of the addition in SetSelectedPosition, so the marker lands on the path
    // point again: path 15 with origin 10 is stored as 5 and shown at 15.
    for (int k = 0; k < 9; ++k) p.axis[k] -= SettingsDataInstance.displayAxisOrigin[k];
    SetSelectedPosition(p, clearance, plungeFeed, tool);
}

int Comp_GCode::CurrentRow() const
{
    return list.getSelectedRow(0);
}

int Comp_GCode::RowsOnScreen() const
{
    // The inner maximum prevents a division by zero, the outer one keeps a page step at one row or
    // more while the list has no height yet.
    return std::max(1, list.getHeight() / std::max(1, list.getRowHeight()));
}

void Comp_GCode::SelectRowInternal(int row)
{
    if (row < 0) return;
    if (row >= RowCount())
    {
        // The same program being drawn again (a run's G10 changed the
        // offsets) has no rows for a moment: the row chosen meanwhile, such
        // as the line a run's error names, is the one to come back with them,
        // not the one selected before the drawing began.
        const GCode_Loader* loader = GetLoader();
        // The count is asked of the store itself, because RowCount is 0 while the rows are away. A
        // row past the end of a list that does have rows is dropped, not kept.
        const Interpreter::LineListCls* program = GetProgram();
        if (RowCount() == 0 && loader != nullptr && loader->GetProgramSerial() == listedProgram && program != nullptr
            && row < program->GetLineCount())
            pendingRow = row;
        return;
    }
    // A row that can be selected now replaces one still waiting.
    pendingRow = -1;
    // The list calls selectedRowsChanged from inside this call, unless the row is already the sole
    // selected one. The highlighting and the simulation follow from that callback.
    list.selectRow(row, true, true);
    // Two scrolls give the row some context: first the row half a page further down is brought
    // into view, then the row itself. With 20 rows on screen, row 100 asks for 110 and then for
    // 100; in a program of 105 lines the first is held at 104.
    list.scrollToEnsureRowIsOnscreen(std::min(row + RowsOnScreen() / 2, RowCount() - 1));
    list.scrollToEnsureRowIsOnscreen(row);
}

void Comp_GCode::SelectRow(int row)
{
    moveSimulation = true;
    SelectRowInternal(row);
}

void Comp_GCode::SelectRowNoSimUpdate(int row)
{
    // Works because selectedRowsChanged runs within SelectRowInternal and reads the flag there. It
    // must be set back afterwards, or later clicks in the list would no longer move the
    // simulation.
    moveSimulation = false;
    SelectRowInternal(row);
    moveSimulation = true;
}

void Comp_GCode::SelectRowNoSimUpdateASync(int row)
{
    // The panel may be gone by the time the call runs.
    juce::Component::SafePointer<Comp_GCode> self(this);
    juce::MessageManager::callAsync([self, row] {
        if (self == nullptr) return;
        self->SelectRowNoSimUpdate(row);
        // A run's list shows the executing line selected: what is said of the
        // selected line (the G-code page, the moves to it) is said of that one.
        const RowPathPoint at = self->PathPointOfRow(self->GetSelectedRow());
        AxisVec p;
        p.SetAllNaN();
        // Off the path the point stays NaN, and StoreSelectedPosition then clears the other values
        // too. It is called directly, not through SetSelectedPosition, which would move the
        // marker.
        if (at.onPath)
            for (int k = 0; k < 9; ++k) p.axis[k] = at.point.axis[k] - SettingsDataInstance.displayAxisOrigin[k];
        self->StoreSelectedPosition(p, at.clearance, at.plungeFeed, at.tool);
    });
}

void Comp_GCode::selectedRowsChanged(int)
{
    const juce::SparseSet<int> rows = list.getSelectedRows();
    const int first = rows.isEmpty() ? -1 : rows[0];
    {
        // This lock must end before FollowSelectionWithSimulation is called: that path locks
        // viewLock again in StoreSelectedPosition, and a std::mutex cannot be locked twice by one
        // thread.
        const std::lock_guard<std::mutex> g(viewLock);
        selectedRow = first;
    }
    if (GCode_Loader* loader = GetLoader())
    {
        loader->LockSelectedLines();
        loader->ClearSelectedLines();
        for (int i = 0; i < rows.size(); ++i) loader->AddSelectedLine(rows[i] + 1);
        loader->UnlockSelectedLines();
    }
    FollowSelectionWithSimulation(first);
}

void Comp_GCode::FollowSelectionWithSimulation(int first)
{
    if (!moveSimulation) return;
    const GCode_Loader* loader = GetLoader();
    if (loader == nullptr || GetProgram() == nullptr || !loader->IsLoaded()) return;
    const double total = loader->GetTotalLength();
    // Written as a negation so that a NaN length also ends here, before it is used as a divisor
    // below.
    if (!(total > 0.0)) return;
    AxisVec none;
    none.SetAllNaN();
    const RowPathPoint at = PathPointOfRow(first);
    if (at.onPath) SetSelectedPathPosition(at.point, at.clearance, at.plungeFeed, at.tool);
    else SetSelectedPosition(none);
    // The slider takes a fraction: length 250 of 1000 gives 0.25. A length may be present without
    // a path point, when PathPointOfRow has estimated it; then the marker is hidden but the slider
    // still moves.
    if (at.length >= 0.0f) sim.SetPositionSilently(at.length / total);
}

// Walks up from `first` to the nearest line that has a vertex range and takes that range's last
// vertex. The program's lock and the loader's lock are taken one after the other, never together.
Comp_GCode::RowPathPoint Comp_GCode::PathPointOfRow(int first) const
{
    RowPathPoint at;
    at.point.SetAllNaN();
    GCode_Loader* loader = GetLoader();
    Interpreter::LineListCls* program = GetProgram();
    if (first < 0 || loader == nullptr || program == nullptr || !loader->IsLoaded()) return at;
    const double total = loader->GetTotalLength();
    if (!(total > 0.0)) return at;
    for (int r = first; r >= 0; --r)
    {
        const LineVertexRange* ranges = nullptr;
        int vertex = -1, lineStart = -1;
        {
            // Ranges are only read while the builder is not writing them.
            const juce::ScopedReadLock sl(program->GetLock());
            // Asked again under the lock, as a new build may have begun since the check at the
            // top.
            if (!loader->IsLoaded()) return at;
            const LineRecord* rec = program->GetLine(r);
            ranges = rec != nullptr ? rec->attachment : nullptr;
            if (ranges != nullptr && ranges->next == nullptr)
            {
                // The last vertex of the range: first vertex 40 with 5 vertices gives 44. A line
                // with several ranges has no single end, so `vertex` stays -1 and the result keeps
                // no point and no length.
                vertex = ranges->firstVertex + ranges->vertexCount - 1;
                lineStart = ranges->firstVertex;
            }
        }
        if (ranges != nullptr && vertex < 0) return at;   // ran more than once
        if (ranges != nullptr)
        {
            const juce::ScopedReadLock sl(loader->GetLock());
            if (const PreviewVertex* v = loader->GetVertex(vertex))
            {
                for (int k = 0; k < 9; ++k) at.point.axis[k] = v->Axis(k);
                at.length = v->length;
                // A vertex with a negative length has no place on the path, so it moves neither
                // the marker nor the slider.
                at.onPath = at.length >= 0.0f;
                // Before the line's own moves; a line without motion takes
                // the end of the one before it, and everything up to there.
                at.clearance = loader->TraverseHeightBefore(r == first ? lineStart : vertex + 1);
                at.plungeFeed = loader->PlungeFeedAt(vertex);
                at.tool = ToolOfVertex(*loader, vertex);
            }
            return at;
        }
        if (r == first - lookBackRows)
        {
            // No motion in the row or the 50 above it: the length is estimated from the row's
            // share of the program. Row 200 of 1000 on a path of 500 gives 201 / 1000 * 500 =
            // 100.5. Closer to the top the loop runs out at row 0 instead and the length stays
            // negative.
            at.length = static_cast<float>((first + 1.0) / RowCount() * total);
            return at;
        }
    }
    return at;
}

void Comp_GCode::SelectNextLine()
{
    // From no selection the first line is next.
    const int s = GetSelectedRow();
    SelectRow(s < 0 ? 0 : s + 1);
}

// From row 0 or no selection this gives row 0.
void Comp_GCode::SelectPreviousLine() { SelectRow(std::max(GetSelectedRow(), 1) - 1); }
// A step past the last row is refused by SelectRowInternal, so the selection stays where it is.
// The same holds for a page up that would land above row 0.
void Comp_GCode::SelectNextPage() { SelectRow(std::max(GetSelectedRow(), 0) + RowsOnScreen()); }
void Comp_GCode::SelectPreviousPage() { SelectRow(std::max(GetSelectedRow(), 1) - RowsOnScreen()); }

void Comp_GCode::StepSimulation(double delta) { sim.SetPosition(sim.GetPosition() + delta); }

// Keeps two views of the same bookmarks: the set for quick lookup, the vector for order. A new row
// goes to the end of the vector, so the caller has to sort it afterwards; the bookmark searches
// rely on ascending order.
void Comp_GCode::ToggleRow(int row)
{
    if (bookmarks.erase(row) != 0)
        bookmarkRows.erase(std::remove(bookmarkRows.begin(), bookmarkRows.end(), row), bookmarkRows.end());
    else
    {
        bookmarks.insert(row);
        bookmarkRows.push_back(row);
    }
    list.repaintRow(row);
}

// `last` is not included. Rows are toggled, not set, so one already marked loses its bookmark; the
// block commands clear all bookmarks first for that reason.
void Comp_GCode::BookmarkRange(int first, int last)
{
    for (int r = first; r < last; ++r) ToggleRow(r);
    std::sort(bookmarkRows.begin(), bookmarkRows.end());
}

void Comp_GCode::ToggleBookmarks()
{
    const juce::SparseSet<int> rows = list.getSelectedRows();
    for (int i = 0; i < rows.size(); ++i) ToggleRow(rows[i]);
    std::sort(bookmarkRows.begin(), bookmarkRows.end());
}

void Comp_GCode::ClearBookmarks()
{
    // The copy remembers which rows to repaint once the bookmarks themselves are gone.
    const std::vector<int> old = bookmarkRows;
    bookmarks.clear();
    bookmarkRows.clear();
    for (int r : old) list.repaintRow(r);
}

void Comp_GCode::SelectNextBookmark()
{
    // Finds the first bookmark strictly below the selected row, without wrapping round: with
    // bookmarks 5, 12 and 30 and row 12 selected it is 30, and SelectPreviousBookmark goes to 5.
    const auto it = std::upper_bound(bookmarkRows.begin(), bookmarkRows.end(), GetSelectedRow());
    if (it != bookmarkRows.end()) SelectRow(*it);
}

void Comp_GCode::SelectPreviousBookmark()
{
    const int s = GetSelectedRow();
    const auto it = std::lower_bound(bookmarkRows.begin(), bookmarkRows.end(), s);
    if (it != bookmarkRows.begin()) SelectRow(*(it - 1));
}

void Comp_GCode::SelectAllBookmarks()
{
    list.deselectAllRows();
    if (bookmarkRows.empty()) return;
    // Rows are added to the selection one by one, each with its own selectedRowsChanged. As they
    // ascend, the lowest selected row remains the first bookmark, and the simulation stays with
    // it.
    for (int r : bookmarkRows) list.selectRow(r, true, false);
    list.scrollToEnsureRowIsOnscreen(std::min(bookmarkRows.front() + RowsOnScreen() / 2, RowCount() - 1));
    list.scrollToEnsureRowIsOnscreen(bookmarkRows.front());
}

void Comp_GCode::BookmarkToolBlock()
{
    const int s = GetSelectedRow();
    const int last = FindNextToolWord(s);
    ClearBookmarks();
    // Marks from the tool word at or above the selection up to the row before the next one. With
    // tool words in rows 4 and 20 and row 10 selected, the searches give 5 and 20, so rows 4 to 19
    // are marked. Without a tool word above, -1 - 1 is raised to row 0; without one below, the
    // block runs to the end.
    BookmarkRange(std::max(FindPreviousToolWord(s) - 1, 0), last < 0 ? RowCount() : last);
}

void Comp_GCode::BookmarkSpindleBlock()
{
    const int s = GetSelectedRow();
    const int last = FindNextSpindleWord(s);
    ClearBookmarks();
    BookmarkRange(std::max(FindPreviousSpindleWord(s) - 1, 0), last < 0 ? RowCount() : last);
}

void Comp_GCode::FocusMDI() { mdi.grabKeyboardFocus(); }

void Comp_GCode::ShowMDIHistory()
{
    FocusMDI();
    mdi.ShowHistory();
}

void Comp_GCode::ClearMDIHistory() { mdi.ClearHistory(); }
