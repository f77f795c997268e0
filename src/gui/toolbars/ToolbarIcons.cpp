/*
 * Draws the pictures of the built-in buttons as outlines: Make picks the drawing for a command id,
 * the helpers before it append shapes to the path they are given, and Write turns the finished
 * path into bytes. Lines, rings and letters become outlines first, so an icon carries no pen width
 * or font. Get runs all this for its own list of ids on the first call and afterwards only looks
 * up the result, so an icon needs both a case in Make and an entry in that list.
 */
#include "gui/toolbars/ToolbarIcons.h"
#include "core/CommandIds.h"
#include <juce_graphics/juce_graphics.h>
#include <map>

namespace
{
namespace C = CommandId;
// Icons are drawn in a box of about 26 x 26 units: the faces scale them by
// 1.8 into 63-pixel squares, leaving room for the hover frame.
constexpr float kBox = 26.0f;

juce::MemoryBlock Write(const juce::Path& path)
{
    juce::MemoryOutputStream out;
    path.writePathToStream(out);
    return out.getMemoryBlock();
}

void AddStroke(juce::Path& into, const juce::Path& line, float thickness)
{
    // createStrokedPath replaces whatever its target holds, so the outline gets a path of its own;
    // stroking straight into `into` would drop the shapes added before.
    juce::Path stroked;
    juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(stroked, line);
    into.addPath(stroked);
}

// Letters as outlines, so labels like "G28" need no font at drawing time.
void AddText(juce::Path& into, const juce::String& text, float x, float y, float height)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(juce::Font(height, juce::Font::bold), text, 0.0f, 0.0f);
    juce::Path p;
    glyphs.createPath(p);
    // The baseline lies at 0, which puts the letters at negative y. Moving them by their measured
    // bounds makes x and y the top left corner of the visible outline.
    const auto b = p.getBounds();
    into.addPath(p, juce::AffineTransform::translation(x - b.getX(), y - b.getY()));
}

// `r` runs to the middle of the stroke: radius 8 with thickness 2.2 covers 6.9 to 9.1 from the
// centre.
void AddRing(juce::Path& into, float cx, float cy, float r, float thickness)
{
    juce::Path circle;
    circle.addEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r);
    AddStroke(into, circle, thickness);
}

// A target: a ring with a cross through it, the zero of a coordinate system.
void AddTarget(juce::Path& into, float cx, float cy, float r)
{
    AddRing(into, cx, cy, r, 2.0f);
    juce::Path cross;
    cross.startNewSubPath(cx - r - 2.0f, cy);
    cross.lineTo(cx + r + 2.0f, cy);
    cross.startNewSubPath(cx, cy - r - 2.0f);
    cross.lineTo(cx, cy + r + 2.0f);
    AddStroke(into, cross, 1.6f);
}

// A cube seen at an angle; `face` 0 top, 1 side, 2 front is filled, -1 none
// (then the cube is drawn with a smaller back face, in perspective).
juce::Path Cube(int face)
{
    // (x0, y0) is the top left of the front face; the back face lies d further right and up. With
    // a face filled, the back has full size and runs from (9, 2) to (26, 19). In perspective its
    // side shrinks to 11.9 and it runs from (7, 4) to (18.9, 15.9).
    const float d = face < 0 ? 5.0f : 7.0f, s = 17.0f, x0 = 2.0f, y0 = 9.0f;
    const float back = face < 0 ? 0.7f : 1.0f;
    const float bx = x0 + d, by = y0 - d, bs = s * back;
    juce::Path edges;
    edges.addRectangle(x0, y0, s, s);
    // Only edges in view are added: the three the top face still lacks, then two of the right
    // side. The left and bottom edges of the back stay hidden.
    edges.startNewSubPath(x0, y0);
    edges.lineTo(bx, by);
    edges.lineTo(bx + bs, by);
    edges.lineTo(x0 + s, y0);
    edges.startNewSubPath(bx + bs, by);
    edges.lineTo(bx + bs, by + bs);
    edges.lineTo(x0 + s, y0 + s);
    juce::Path p;
    AddStroke(p, edges, 1.6f);
    if (face == 0) p.addQuadrilateral(x0, y0, bx, by, bx + bs, by, x0 + s, y0);
    if (face == 1) p.addQuadrilateral(x0 + s, y0, bx + bs, by, bx + bs, by + bs, x0 + s, y0 + s);
    if (face == 2) p.addRectangle(x0, y0, s, s);
    return p;
}

// A magnifier with `inner` drawn inside its lens.
juce::Path Magnifier(const std::function<void(juce::Path&, float cx, float cy)>& inner)
{
    juce::Path p;
    const float cx = 10.0f, cy = 10.0f;
    AddRing(p, cx, cy, 8.0f, 2.2f);
    juce::Path handle;
    // The start is about 8.5 from the lens centre, within the ring's stroke, so no gap shows. The
    // end keeps 2 units from the box edge because half of the 4-unit stroke reaches past it.
    handle.startNewSubPath(16.0f, 16.0f);
    handle.lineTo(kBox - 2.0f, kBox - 2.0f);
    AddStroke(p, handle, 4.0f);
    inner(p, cx, cy);
    return p;
}

void AddPlusMinus(juce::Path& p, float cx, float cy, bool plus)
{
    juce::Path sign;
    sign.startNewSubPath(cx - 4.5f, cy);
    sign.lineTo(cx + 4.5f, cy);
    if (plus)
    {
        sign.startNewSubPath(cx, cy - 4.5f);
        sign.lineTo(cx, cy + 4.5f);
    }
    AddStroke(p, sign, 2.0f);
}

// The tool: shank, flutes as slanted bands, and a pointed tip; `x` is its left.
void AddTool(juce::Path& p, float x, float top, float length)
{
    const float w = 8.0f;
    p.addRectangle(x, top, w, length * 0.4f);
    // The point ends up 0.94 * length + 4 below `top`, not at `length`. For length 17 that is
    // about 20, so the spindle icon, which starts the tool at 6, just stays within the box of 26.
    const float fluteTop = top + length * 0.4f + 1.0f, pitch = length * 0.18f;
    for (int i = 0; i < 3; ++i)
    {
        const float y = fluteTop + (float) i * pitch;
        p.addQuadrilateral(x, y, x + w, y + pitch * 0.5f, x + w, y + pitch, x, y + pitch * 0.5f);
    }
    const float tip = fluteTop + 3.0f * pitch;
    // The triangle's upper edge is the lower edge of the last band, so the two join without a gap.
    p.addTriangle(x, tip - pitch * 0.5f, x + w, tip, x + w / 2.0f, tip + 3.0f);
}

// A workpiece block with its zero corner marked by a target.
juce::Path WorkCorner(const juce::String& axes)
{
    juce::Path p;
    juce::Path block;
    block.addRectangle(6.0f, 2.0f, 20.0f, 16.0f);
    AddStroke(p, block, 1.6f);
    // (6, 18) is the lower left corner of the block. The label starts at (12, 20), clear of the
    // target's arms.
    AddTarget(p, 6.0f, 18.0f, 4.0f);
    if (axes.isNotEmpty()) AddText(p, axes, 12.0f, 20.0f, 9.0f);
    return p;
}

juce::Path MachineZero(const juce::String& label)
{
    juce::Path p;
    AddTarget(p, 13.0f, 9.0f, 7.0f);
    // The target's arms span y 0 to 18, so the label starts just below them.
    if (label.isNotEmpty()) AddText(p, label, 4.0f, 19.0f, 9.0f);
    return p;
}

juce::Path Droplet(float cx, float top, float h)
{
    juce::Path p;
    const float r = h * 0.36f;
    p.startNewSubPath(cx, top);
    p.quadraticTo(cx + r * 1.2f, top + h - 2.0f * r, cx + r, top + h - r);
    // Angles run clockwise from twelve o'clock: the arc goes from the right through the bottom to
    // the left, continuing the open outline. With top 1 and h 24, r is 8.64, the arc's centre lies
    // at y 16.36 and the drop ends at 25.
    p.addCentredArc(cx, top + h - r, r, r, 0.0f, juce::MathConstants<float>::halfPi, juce::MathConstants<float>::pi * 1.5f);
    p.quadraticTo(cx - r * 1.2f, top + h - 2.0f * r, cx, top);
    p.closeSubPath();
    return p;
}

// An id without a case gives an empty path; listed in Get, it would be stored as an empty icon
// instead of giving null.
juce::Path Make(int id)
{
    juce::Path p;
    switch (id)
    {
        case C::EmergencyStop: // emergency stop: an octagon with a bar across it
        {
            juce::Path oct;
            for (int i = 0; i < 8; ++i)
            {
                // The offset of 0.125 pi (22.5 degrees) makes the octagon stand on a flat side;
                // without it a corner would point down.
                const float a = juce::MathConstants<float>::pi * (0.125f + 0.25f * (float) i);
                const float x = 13.0f + 13.0f * std::cos(a), y = 13.0f + 13.0f * std::sin(a);
                if (i == 0) oct.startNewSubPath(x, y);
                else oct.lineTo(x, y);
            }
            oct.closeSubPath();
            AddStroke(p, oct, 3.0f);
            p.addRoundedRectangle(5.0f, 10.5f, 16.0f, 5.0f, 1.0f);
            break;
        }
        case C::FileOpen: // open: a folder with its lid raised
            p.startNewSubPath(1.0f, 5.0f);
            p.lineTo(9.0f, 5.0f);
            p.lineTo(11.0f, 8.0f);
            p.lineTo(22.0f, 8.0f);
            p.lineTo(22.0f, 11.0f);
            p.lineTo(5.0f, 11.0f);
            p.lineTo(1.0f, 22.0f);
            p.closeSubPath();
            p.addQuadrilateral(6.0f, 13.0f, 26.0f, 13.0f, 22.0f, 23.0f, 2.0f, 23.0f);
            break;
        case C::ProgramStart: p.addTriangle(4.0f, 1.0f, 4.0f, 25.0f, 24.0f, 13.0f); break;
        case C::ProgramStop: p.addRoundedRectangle(3.0f, 3.0f, 20.0f, 20.0f, 2.0f); break;
        case C::ProgramPause:
            p.addRoundedRectangle(4.0f, 2.0f, 7.0f, 22.0f, 1.5f);
            p.addRoundedRectangle(15.0f, 2.0f, 7.0f, 22.0f, 1.5f);
            break;
        case C::ViewTop: p = Cube(0); break;
        case C::ViewSide: p = Cube(1); break;
        case C::ViewFront: p = Cube(2); break;
        case C::ViewPerspective: p = Cube(-1); break;
        case C::ViewZoomIn:
            p = Magnifier([](juce::Path& q, float cx, float cy) { AddPlusMinus(q, cx, cy, true); });
            break;
        case C::ViewZoomOut:
            p = Magnifier([](juce::Path& q, float cx, float cy) { AddPlusMinus(q, cx, cy, false); });
            break;
        case C::ViewZoomPosition:
            p = Magnifier([](juce::Path& q, float cx, float cy) { q.addEllipse(cx - 2.5f, cy - 2.5f, 5.0f, 5.0f); });
            break;
        case C::ViewZoomPart:
            p = Magnifier([](juce::Path& q, float cx, float cy) { q.addRectangle(cx - 4.0f, cy - 3.0f, 8.0f, 6.0f); });
            break;
        case C::Mist: // mist: fine drops
            // The middle row is shifted by 4, half the spacing of 8, so its drops stand between
            // those of the other rows.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    p.addEllipse(3.0f + 8.0f * (float) j + (i % 2 == 1 ? 4.0f : 0.0f), 3.0f + 8.0f * (float) i, 4.0f, 4.0f);
            break;
        case C::Flood: // flood: one large drop
            p = Droplet(13.0f, 1.0f, 24.0f);
            break;
        case C::Spindle: // spindle: the tool in a collet
            p.addRoundedRectangle(4.0f, 0.0f, 18.0f, 6.0f, 1.5f);
            AddTool(p, 9.0f, 6.0f, 17.0f);
            break;
        case C::MoveToZero: // move to zero: an arrow into the machine's zero
        {
            AddTarget(p, 17.0f, 9.0f, 6.0f);
            juce::Path arrow;
            // The point stops at the ring's lower left, about (12.8, 13.2), and leaves the cross
            // uncovered.
            arrow.addArrow({ 1.0f, 25.0f, 12.5f, 13.5f }, 2.0f, 7.0f, 6.0f);
            p.addPath(arrow);
            break;
        }
        case C::MoveAxisXYToZero: p = MachineZero("XY"); break;
        case C::MoveToG28: p = MachineZero("G28"); break;
        case C::MoveToG30: p = MachineZero("G30"); break;
        case C::OffsetToZero: p = WorkCorner({}); break;
        case C::WorkAxisXYToZero: p = WorkCorner("XY"); break;
        case C::WorkAxisZToZero: p = WorkCorner("Z"); break;
        case C::WorkMeasure: // work position measure: a probe over a block
        {
            p.addRectangle(2.0f, 20.0f, 22.0f, 6.0f);
            p.addRectangle(11.0f, 0.0f, 4.0f, 12.0f);
            p.addEllipse(10.0f, 11.0f, 6.0f, 6.0f);
            break;
        }
        case C::ToolOffsetMeasure: // tool offset measure: the tool over a setter
            AddTool(p, 2.0f, 0.0f, 17.0f);
            p.addRectangle(14.0f, 18.0f, 10.0f, 8.0f);
            p.addRectangle(17.0f, 15.0f, 4.0f, 3.0f);
            break;
        case C::Home: // home: a house
            p.addTriangle(13.0f, 0.0f, 0.0f, 12.0f, 26.0f, 12.0f);
            p.addRectangle(4.0f, 12.0f, 18.0f, 13.0f);
            break;
        default: break;
    }
    return p;
}
}

const juce::MemoryBlock* ToolbarIcons::Get(int commandId)
{
    // The map is const once built, so no later call moves an entry and the returned pointers stay
    // valid.
    static const std::map<int, juce::MemoryBlock> icons = [] {
        std::map<int, juce::MemoryBlock> m;
        for (int id : { C::FileOpen, C::ViewTop, C::ViewSide, C::ViewFront, C::ViewPerspective, C::ViewZoomIn,
                        C::ViewZoomOut, C::ViewZoomPosition, C::ViewZoomPart, C::EmergencyStop, C::ProgramStart,
                        C::ProgramStop, C::ProgramPause, C::Mist, C::Flood, C::Spindle, C::MoveToZero,
                        C::MoveAxisXYToZero, C::MoveToG28, C::MoveToG30, C::WorkAxisZToZero, C::WorkAxisXYToZero,
                        C::WorkMeasure, C::OffsetToZero, C::ToolOffsetMeasure, C::Home })
            m[id] = Write(Make(id));
        return m;
    }();
    const auto it = icons.find(commandId);
    return it != icons.end() ? &it->second : nullptr;
}
