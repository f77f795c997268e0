/*
 * Generates dot and triangle meshes from plain numbers. BuildExtentsBox runs BuildTickLine once
 * per edge and wraps each result in a GL part; BuildRevolvedBand stands apart and takes its
 * directions from Radial. The targets are emptied before the input is checked, so refused input
 * leaves nothing of the previous shape.
 */
#include "view3d/MeshBuilders.h"
#include <cmath>

using namespace juce::gl;

void BuildTickLine(GL_Mesh<LineVertex>& mesh, const float a[3], const float b[3], juce::Colour colour,
                   juce::Colour tickColour, int tickPhase, float step)
{
    mesh.Clear();
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    const float d = (float) std::sqrt((double) dx * dx + (double) dy * dy + (double) dz * dz);
    if (d == 0.0f)
        return;
    // A bad step (0, negative, NaN) would make the dot count meaningless or
    // huge: such a line gets only its end dot.
    long n = 0;
    // The step is only a wish: d = 10 with step 3 gives n = 3, so the dots stand 3.33 apart and
    // the last gap matches the others.
    if (step > 0.0f && std::isfinite(d / step))
        n = std::lround((double) std::round(d / step));
    if (n < 0 || n > 10000000)
        n = 0;
    float delta[3] = {0.0f, 0.0f, 0.0f};
    if (n >= 2)
    {
        delta[0] = dx / (float) n;
        delta[1] = dy / (float) n;
        delta[2] = dz / (float) n;
    }
    mesh.vertices.reserve((size_t) n + 1);
    for (long i = 0; i < n; ++i)
    {
        const float p[3] = {a[0] + delta[0] * (float) i, a[1] + delta[1] * (float) i, a[2] + delta[2] * (float) i};
        const bool tick = (i % 10) == tickPhase;
        mesh.vertices.emplace_back(p, tick ? tickColour : colour);
        mesh.indices.push_back((int32_t) i);
    }
    // Taken from b itself, not summed up, so rounding cannot move it; it keeps the plain colour
    // even where a tick would fall.
    mesh.vertices.emplace_back(b, colour);
    mesh.indices.push_back((int32_t) n);
}

void BuildExtentsBox(GL_PartList& list, const GL_Extensions* e, juce::Colour colour, float step, float x0,
                     float x1, float y0, float y1, float z0, float z1)
{
    list.Clear();
    if (x0 == 0.0f && x1 == 0.0f && y0 == 0.0f && y1 == 0.0f)
        return;
    if (x0 > x1 || y0 > y1)
        return;
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    GL_Mesh<LineVertex> mesh;
    for (const auto& edge : edges)
    {
        BuildTickLine(mesh, p[edge[0]], p[edge[1]], colour, colour, 0, step);
        list.Add(GL_Part::CreateLines(e, GL_POINTS, mesh.vertices.data(), (int) mesh.vertices.size(),
                                      mesh.indices.data(), (int) mesh.indices.size(), GL_STATIC_DRAW));
    }
}

namespace
{
// Gives the unit vector at right angles to the axis. For all three axes a growing t turns
// clockwise as seen from the positive end, so the triangle winding does not depend on the axis.
void Radial(int axis, double t, float out[3])
{
    const float s = (float) std::sin(t), c = (float) std::cos(t);
    switch (axis)
    {
        case 0: out[0] = 0.0f; out[1] = s; out[2] = c; break;
        case 1: out[0] = c; out[1] = 0.0f; out[2] = s; break;
        default: out[0] = s; out[1] = c; out[2] = 0.0f; break;
    }
}
}

void BuildRevolvedBand(GL_Mesh<MeshVertex>& mesh, int segments, const float c[3], int axis, int capSign, float h,
                       float r0, float r1)
{
    mesh.Clear();
    if (segments <= 0)
        return;
    if (axis < 0 || axis > 2)
        axis = 2;
    float u[3] = {0.0f, 0.0f, 0.0f};
    u[axis] = 1.0f;
    const float angleStep = 6.28318548f / (float) segments;
    float angle = 0.0f;
    for (int k = 0; k < segments; ++k)
    {
        float r[3];
        Radial(axis, (double) angle, r);
        MeshVertex top(c[0] + h * u[0] + r1 * r[0], c[1] + h * u[1] + r1 * r[1], c[2] + h * u[2] + r1 * r[2]);
        MeshVertex bottom(c[0] + r0 * r[0], c[1] + r0 * r[1], c[2] + r0 * r[2]);
        for (int i = 0; i < 3; ++i)
        {
            if (h == 0.0f)
            {
                top.normal[i] = (float) capSign * u[i];
                bottom.normal[i] = (float) capSign * u[i];
            }
            else
            {
                // A point of radius 0 has no radial direction and takes one along the axis.
                top.normal[i] = r1 > 0.0f ? r[i] : -u[i];
                bottom.normal[i] = r0 > 0.0f ? r[i] : u[i];
            }
        }
        mesh.vertices.push_back(top);
        mesh.vertices.push_back(bottom);
        const int32_t t0 = 2 * k, b0 = 2 * k + 1;
        // The last segment closes the ring on the first pair: with 4 segments, k = 3 joins
        // vertices 6 and 7 to 0 and 1.
        const int32_t t1 = (k == segments - 1) ? 0 : 2 * k + 2;
        const int32_t b1 = (k == segments - 1) ? 1 : 2 * k + 3;
        // For h above 0 both triangles run anticlockwise seen from outside. In a flat ring the
        // winding follows from which radius is larger; capSign changes only the normals.
        for (int32_t i : {t0, t1, b0, t1, b1, b0})
            mesh.indices.push_back(i);
        angle += angleStep;
    }
}
