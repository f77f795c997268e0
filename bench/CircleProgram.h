#pragma once
// The long program the planner benchmarks feed their planners, record by
// record: Begin, `moves` short feed moves of `step` mm along a circle of
// `radius` mm in the XY plane (every 50th a tangent arc five moves long), End.
#include "record/MotionCmd.h"
#include <algorithm>
#include <cmath>

struct CircleProgram
{
    static constexpr double radius = 100.0;
    static constexpr double step = 0.2;

    explicit CircleProgram(int moveCount) : moves(moveCount) {}

    static void Point(double a, double* p)
    {
        std::fill(p, p + 9, 0.0);
        p[0] = radius * std::cos(a);
        p[1] = radius * std::sin(a);
    }

    /// The next record into `d`; false after End.
    bool operator()(MotionCmd::Data& d)
    {
        d.DataExClear();
        d.Initialize();
        if (n > moves) return false;
        double from[9], to[9];
        Point(angle, from);
        if (n == -1)
            d.type = MotionCmd::Begin, std::copy(from, from + 9, d.begin.position);
        else if (n == moves)
            d.type = MotionCmd::End;
        else
            Move(d, from, to);
        ++n;
        return true;
    }

private:
    void Move(MotionCmd::Data& d, const double* from, double* to)
    {
        const bool arc = n % 50 == 49;
        const double da = step / radius * (arc ? 5 : 1);
        Point(angle + da, to);
        MotionCmd::Data::MovePayload& m = d.move;
        d.type = arc ? MotionCmd::MoveArc : MotionCmd::MoveLine;
        d.line = n;
        m.speed = 50.0;
        std::copy(from, from + 9, m.startPosition);
        std::copy(to, to + 9, m.position);
        const double dx = to[0] - from[0], dy = to[1] - from[1], len = std::hypot(dx, dy);
        if (arc)
        {
            m.plane = 0;
            m.radius = radius;
            m.angleStart = angle;
            m.angle = da;
            m.angleEnd = angle + da;
            m.arcLength = m.length[0] = radius * da;
            m.dirStart[0] = -std::sin(angle), m.dirStart[1] = std::cos(angle);
            m.dirEnd[0] = -std::sin(angle + da), m.dirEnd[1] = std::cos(angle + da);
        }
        else
        {
            m.length[0] = len;
            m.dirStart[0] = m.dirEnd[0] = dx / len;
            m.dirStart[1] = m.dirEnd[1] = dy / len;
        }
        angle += da;
    }

    int moves;
    int n = -1;
    double angle = 0.0;
};
