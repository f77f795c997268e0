// The G-code panel's searches: comment lines, tool changes and spindle words.
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/gcodelist/GCodeWordSearch.h"
#include <algorithm>

// A comment line counts once a line of code has been passed, so the rest of a comment block under
// the selection is skipped. With row 3 selected, comments in rows 4 and 5, code in row 6 and a
// comment in row 7, row 7 is selected. With no such line the selection stays.
void Comp_GCode::SelectNextComment()
{
    const int n = RowCount();
    bool passedCode = false;
    for (int r = std::max(GetSelectedRow() + 1, 0); r < n; ++r)
    {
        const bool comment = GCodeWordSearch::IsCommentLine(RowText(r).trim());
        if (!comment) passedCode = true;
        else if (passedCode)
        {
            SelectRow(r);
            return;
        }
    }
}

// Searches upwards, `from` included, and returns the row after the match: a tool word in row 4
// gives 5. BookmarkToolBlock takes the 1 off again. Without rows the start is -1 and the loop does
// not run.
int Comp_GCode::FindPreviousToolWord(int from) const
{
    for (int r = std::min(std::max(from, 0), RowCount() - 1); r >= 0; --r)
        if (GCodeWordSearch::HasToolWord(RowText(r).trim())) return r + 1;
    return -1;
}

int Comp_GCode::FindNextToolWord(int from) const
{
    for (int r = std::max(from + 1, 0); r < RowCount(); ++r)
        if (GCodeWordSearch::HasToolWord(RowText(r).trim())) return r;
    return -1;
}

int Comp_GCode::FindPreviousSpindleWord(int from) const
{
    for (int r = std::min(std::max(from, 0), RowCount() - 1); r >= 0; --r)
        if (GCodeWordSearch::HasMWord(RowText(r).trim(), { 5, 3, 4 })) return r + 1;
    return -1;
}

int Comp_GCode::FindNextSpindleWord(int from) const
{
    for (int r = std::max(from + 1, 0); r < RowCount(); ++r)
        if (GCodeWordSearch::HasMWord(RowText(r).trim(), { 3, 5 })) return r;
    return -1;
}

void Comp_GCode::SelectNextToolChange()
{
    const int r = FindNextToolWord(GetSelectedRow());
    if (r >= 0) SelectRow(r);
}

void Comp_GCode::SelectNextSpindleWord()
{
    const int r = FindNextSpindleWord(GetSelectedRow());
    if (r >= 0) SelectRow(r);
}
