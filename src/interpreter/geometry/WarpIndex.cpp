#include "interpreter/geometry/WarpIndex.h"
#include "interpreter/geometry/WarpQuadrants.h"
#include <algorithm>
#include <cmath>

namespace
{
// The distance from (px, py) to the nearest point of a box, rounded the way
// Point3::DistanceXY rounds a point's distance, so it never exceeds the
// computed distance of any point inside the box.
double BoxDistance(double px, double py, double minX, double maxX, double minY, double maxY)
{
    const double dx = px < minX ? minX - px : (px > maxX ? px - maxX : 0.0);
    const double dy = py < minY ? minY - py : (py > maxY ? py - maxY : 0.0);
    return std::sqrt(dx * dx + dy * dy);
}
}

void WarpIndex::Clear()
{
    nodes.clear();
    order.clear();
}

void WarpIndex::Build(const std::vector<AxisVec>& points)
{
    Clear();
    for (int i = 0; i < (int)points.size(); ++i)
        if (AxisVec::IsSetValue(points[i].axis[0]) && AxisVec::IsSetValue(points[i].axis[1]))
            order.push_back(i);
    if (order.empty()) return;
    nodes.reserve(2 * order.size() / leafSize + 2);
    BuildNode(points, 0, (int)order.size(), 0);
}

int WarpIndex::BuildNode(const std::vector<AxisVec>& points, int begin, int end, int depth)
{
    Node node{ points[order[begin]].axis[0], points[order[begin]].axis[0],
               points[order[begin]].axis[1], points[order[begin]].axis[1], begin, end, -1, -1 };
    for (int i = begin + 1; i < end; ++i)
    {
        const AxisVec& p = points[order[i]];
        node.minX = std::min(node.minX, p.axis[0]);
        node.maxX = std::max(node.maxX, p.axis[0]);
        node.minY = std::min(node.minY, p.axis[1]);
        node.maxY = std::max(node.maxY, p.axis[1]);
    }
    const int self = (int)nodes.size();
    nodes.push_back(node);
    const double spanX = node.maxX - node.minX, spanY = node.maxY - node.minY;
    // Repeated points cannot be split apart: they stay together in one leaf.
    if (end - begin <= leafSize || depth >= maxDepth || (spanX == 0.0 && spanY == 0.0)) return self;

    const int axis = spanX >= spanY ? 0 : 1;
    const int mid = begin + (end - begin) / 2;
    std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                     [&points, axis](int a, int b)
                     {
                         const double va = points[a].axis[axis], vb = points[b].axis[axis];
                         return va < vb || (va == vb && a < b);
                     });
    const int left = BuildNode(points, begin, mid, depth + 1);
    const int right = BuildNode(points, mid, end, depth + 1);
    nodes[self].left = left;
    nodes[self].right = right;
    return self;
}

bool WarpIndex::MayDecide(const Node& n, double px, double py, const WarpQuadrants& quadrants) const
{
    const double lowerBound = BoxDistance(px, py, n.minX, n.maxX, n.minY, n.maxY);
    // A quadrant can take a point from the box only when the box reaches into
    // that quadrant and is not strictly farther than the quadrant's current
    // point (an equally far point with a higher index would still win).
    if (n.maxX >= px && n.maxY >= py && lowerBound <= quadrants.Bound(WarpQuadrants::UR)) return true;
    if (n.maxX >= px && n.minY < py && lowerBound <= quadrants.Bound(WarpQuadrants::LR)) return true;
    if (n.minX < px && n.maxY >= py && lowerBound <= quadrants.Bound(WarpQuadrants::UL)) return true;
    if (n.minX < px && n.minY < py && lowerBound <= quadrants.Bound(WarpQuadrants::LL)) return true;
    return false;
}

int WarpIndex::Gather(const std::vector<AxisVec>& points, double px, double py, WarpQuadrants& quadrants) const
{
    int hit = -1;
    if (nodes.empty()) return hit;
    // Depth-first; the tree is at most maxDepth + 1 levels deep and each pop
    // pushes at most two children, so the stack never exceeds 2 * (maxDepth + 1).
    int stack[2 * (maxDepth + 2)];
    int top = 0;
    stack[top++] = 0;
    while (top > 0)
    {
        const Node& n = nodes[stack[--top]];
        if (!MayDecide(n, px, py, quadrants)) continue;
        if (n.left < 0)
        {
            for (int i = n.begin; i < n.end; ++i)
            {
                const int index = order[i];
                const AxisVec& q = points[index];
                if (q.axis[0] == px && q.axis[1] == py && (hit < 0 || index < hit)) hit = index;
                quadrants.Offer(index, q);
            }
            continue;
        }
        // Visit the nearer child first so that the slots shrink early.
        const Node& l = nodes[n.left];
        const Node& r = nodes[n.right];
        const double dl = BoxDistance(px, py, l.minX, l.maxX, l.minY, l.maxY);
        const double dr = BoxDistance(px, py, r.minX, r.maxX, r.minY, r.maxY);
        if (dl <= dr)
        {
            stack[top++] = n.right;
            stack[top++] = n.left;
        }
        else
        {
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }
    return hit;
}
