/*
 * Sorts boxes along an axis and cuts the list wherever no box spans the space between neighbours.
 * GroupsApart repeats this on each group, level by level, until a group has one item, shows no gap
 * or reaches maxDepth. Groups are index ranges into `items`, so a later reordering of the list
 * makes them meaningless.
 */
#include "import/gerber/GerberBoxes.h"

namespace GerberPolygons
{
void SplitAtGaps(std::vector<Item>& items, size_t from, size_t to, std::vector<std::pair<size_t, size_t>>& groups)
{
    groups.clear();
    // Needs from < to, since it reads items[from].
    auto at = [&](bool alongX) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to),
                  [alongX](const Item& a, const Item& b) { return alongX ? a.box.x0 < b.box.x0 : a.box.y0 < b.box.y0; });
        std::vector<std::pair<size_t, size_t>> found;
        size_t start = from;
        ClipperLib::cInt reach = alongX ? items[from].box.x1 : items[from].box.y1;
        for (size_t k = from + 1; k < to; ++k)
        {
            const Box& b = items[k].box;
            if ((alongX ? b.x0 : b.y0) > reach)
            {
                found.emplace_back(start, k);
                start = k;
            }
            // The farthest end so far, not the last box's: after [0, 10] and [2, 3], a box from 5
            // is still joined.
            reach = std::max(reach, alongX ? b.x1 : b.y1);
        }
        found.emplace_back(start, to);
        return found;
    };
    groups = at(true);
    // Sorting again is allowed only because the x pass found a single range, which holds in any
    // order.
    if (groups.size() == 1) groups = at(false);
}

void GroupsApart(std::vector<Item>& items, std::vector<std::pair<size_t, size_t>>& leaves)
{
    leaves.clear();
    if (items.empty()) return;
    std::vector<std::pair<size_t, size_t>> pending{ { 0, items.size() } }, groups;
    // Apart at every level, as deep as the gaps go.
    for (int depth = 0; !pending.empty(); ++depth)
    {
        std::vector<std::pair<size_t, size_t>> next;
        for (const auto& p : pending)
        {
            if (p.second - p.first <= 1 || depth >= maxDepth)
            {
                leaves.push_back(p);
                continue;
            }
            // Reorders items inside this range alone, so the other pending ranges and the leaves
            // stay valid.
            SplitAtGaps(items, p.first, p.second, groups);
            if (groups.size() == 1) leaves.push_back(p);
            else next.insert(next.end(), groups.begin(), groups.end());
        }
        pending.swap(next);
    }
}
}
