/*
 * Turns characters into pairs of line vertices. BuildTextLabel places one centre per character,
 * AddGlyph picks the strokes for it, and EmitPolylines scales them from font units and appends
 * them to a shared vertex vector. That vector becomes a single GL_LINES part, so a label costs one
 * part however long the text is.
 */
#include "view3d/StrokeFont.h"

using namespace juce::gl;

namespace
{
// Each glyph: polylines of grid points (x, y in font units), separated by a
// break marker. 99 ends a polyline.
constexpr int B = 99;

struct Glyph
{
    char code;
    // Coordinates lie between -3 and 3, so 99 cannot be mistaken for one. Points must be whole x,
    // y pairs with a break only between pairs, because the reader takes two values at a time
    // without a bounds check.
    std::vector<int> points;
};

const std::vector<Glyph>& Glyphs()
{
    static const std::vector<Glyph> g = {
        {'*', {-1, -1, 1, 1, B, 1, -1, -1, 1}},
        {'0', {-2, -2, -1, -3, 1, -3, 2, -2, 2, 2, 1, 3, -1, 3, -2, 2, -2, -2}},
        {'1', {-1, 2, 0, 3, 0, -3, B, -1, -3, 1, -3}},
        {'2', {-2, 2, -1, 3, 1, 3, 2, 2, 2, 1, -2, -3, 2, -3}},
        {'3', {-2, 2, -1, 3, 1, 3, 2, 2, 2, 1, 1, 0, 0, 0, B, 1, 0, 2, -1, 2, -2, 1, -3, -1, -3, -2, -2}},
        {'4', {2, 0, -2, 0, 1, 3, 1, -3}},
        {'5', {2, 3, -2, 3, -2, 0, 0, 1, 1, 1, 2, 0, 2, -2, 1, -3, -1, -3, -2, -2}},
        {'6', {-2, 0, 1, 0, 2, -1, 2, -2, 1, -3, -1, -3, -2, -2, -2, 0, 0, 2, 2, 3}},
        {'7', {-2, 3, 2, 3, 2, 2, -2, -2, -2, -3}},
        {'8', {-2, 2, -1, 3, 1, 3, 2, 2, 2, 1, 1, 0, -1, 0, B,
               1, 0, 2, -1, 2, -2, 1, -3, -1, -3, -2, -2, -2, -1, -1, 0, -2, 1, -2, 2}},
        {'9', {-2, -2, -1, -3, 1, -3, 2, -2, 2, 2, 1, 3, -1, 3, -2, 2, -2, 1, -1, 0, 2, 0}},
        {'A', {-2, -3, -2, 2, -1, 3, 1, 3, 2, 2, 2, -3, B, -2, 0, 2, 0}},
        {'B', {-2, 3, 1, 3, 2, 2, 2, 1, 1, 0, -2, 0, B, 1, 0, 2, -1, 2, -2, 1, -3, -2, -3, -2, 3}},
        {'C', {2, 2, 1, 3, -1, 3, -2, 2, -2, -2, -1, -3, 1, -3, 2, -2}},
        {'G', {2, 2, 1, 3, -1, 3, -2, 2, -2, -2, -1, -3, 1, -3, 2, -2, 2, 0, 0, 0}},
        {'L', {-2, 3, -2, -3, 2, -3}},
        {'P', {-2, -3, -2, 3, 1, 3, 2, 2, 2, 0, 1, -1, -2, -1}},
        {'S', {-2, -2, -1, -3, 1, -3, 2, -2, 2, -1, 1, 0, -1, 0, -2, 1, -2, 2, -1, 3, 1, 3, 2, 2}},
        {'T', {0, 3, 0, -3, B, -2, 3, 2, 3}},
        {'U', {-2, 3, -2, -2, -1, -3, 1, -3, 2, -2, 2, 3}},
        {'V', {-2, 3, -2, 0, 0, -3, 2, 0, 2, 3}},
        {'W', {-2, 3, -2, 0, -1, -3, 0, 0, 1, -3, 2, 0, 2, 3}},
        {'X', {-2, -3, 2, 3, B, 2, -3, -2, 3}},
        {'Y', {0, -3, 0, 0, -2, 2, -2, 3, B, 0, 0, 2, 2, 2, 3}},
        {'Z', {-2, 3, 2, 3, 2, 2, -2, -2, -2, -3, 2, -3}},
    };
    return g;
}

// The first point is repeated at the end to close the outline.
const std::vector<int> squareGlyph = {-1, -1, 1, -1, 1, 1, -1, 1, -1, -1};

void EmitPolylines(const std::vector<int>& pts, float u, const float c[3], juce::Colour colour,
                   std::vector<LineVertex>& out)
{
    bool havePrev = false;
    float px = 0.0f, py = 0.0f;
    for (size_t i = 0; i < pts.size();)
    {
        // A break lifts the pen: the next point only starts a new polyline. Without it the 'T'
        // would get a stroke from the foot of its stem to the left end of its bar.
        if (pts[i] == B)
        {
            havePrev = false;
            ++i;
            continue;
        }
        const float x = c[0] + (float) pts[i] * u, y = c[1] + (float) pts[i + 1] * u;
        // Inner points are emitted twice, as the end of one segment and the start of the next,
        // since GL_LINES shares no vertices. A polyline of n points gives n - 1 segments.
        if (havePrev)
        {
            out.emplace_back(px, py, c[2], colour);
            out.emplace_back(x, y, c[2], colour);
        }
        px = x;
        py = y;
        havePrev = true;
        i += 2;
    }
}
}

void AddGlyph(float size, signed char code, const float centre[3], juce::Colour colour,
              std::vector<LineVertex>& vertices)
{
    // Full-size glyphs are 4 units wide and 6 high. At size 12 a unit is 2, so such a glyph is 8
    // wide and 12 high, which leaves a gap of 4 before the next one.
    const float u = size / 6.0f;
    const char ch = (char) code;
    if (ch == '+')
    {
        // The horizontal stroke sits a fixed 0.01 above the centre, whatever the size.
        const float y = centre[1] + 0.01f;
        vertices.emplace_back(centre[0] - u, y, centre[2], colour);
        vertices.emplace_back(centre[0] + u, y, centre[2], colour);
        vertices.emplace_back(centre[0], centre[1] - u, centre[2], colour);
        vertices.emplace_back(centre[0], centre[1] + u, centre[2], colour);
        return;
    }
    for (const auto& g : Glyphs())
        if (g.code == ch)
        {
            EmitPolylines(g.points, u, centre, colour, vertices);
            return;
        }
    // A space also ends up here and shows as a square.
    EmitPolylines(squareGlyph, u, centre, colour, vertices);
}

void BuildTextLabel(GL_PartList& label, const GL_Extensions* e, const juce::String& text, const float anchor[3],
                    juce::Colour colour, int /*flag*/, float size)
{
    label.Clear();
    std::vector<LineVertex> vertices;
    const int n = text.length();
    // The centres are spread evenly about the anchor: three characters of size 10 sit at -10, 0
    // and 10, four at -15, -5, 5 and 15.
    float x = -size * (float) (n - 1) / 2.0f;
    for (int i = 0; i < n; ++i)
    {
        const float centre[3] = {anchor[0] + x, anchor[1], anchor[2]};
        AddGlyph(size, (signed char) (text[i] & 0xff), centre, colour, vertices);
        x += size;
    }
    if (vertices.empty())
        return;
    // The vertices are already in drawing order, so the indices simply count up.
    std::vector<int32_t> indices(vertices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = (int32_t) i;
    label.Add(GL_Part::CreateLines(e, GL_LINES, vertices.data(), (int) vertices.size(), indices.data(),
                                   (int) indices.size(), GL_STATIC_DRAW));
}
