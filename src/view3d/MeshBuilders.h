#pragma once
// Generated geometry of the 3D scene: dotted lines with ticks, the dotted box
// around the program's extents, and revolved bands (cylinder or cone sides,
// flat rings and discs) from which shapes are assembled. No shared state; run
// on the render thread while the scene is built (BuildExtentsBox creates GL parts).
#include "view3d/GL_Mesh.h"
#include "view3d/GL_PartList.h"
#include "view3d/LineVertex.h"
#include "view3d/MeshVertex.h"
#include <juce_graphics/juce_graphics.h>

/// Dots from a to b about `step` apart, the last exactly on b; dot i is in
/// `tickColour` when i mod 10 == tickPhase. A zero-length segment gives no dot.
void BuildTickLine(GL_Mesh<LineVertex>& mesh, const float a[3], const float b[3], juce::Colour colour,
                   juce::Colour tickColour, int tickPhase, float step);

/// The twelve dotted edges of an axis-aligned box, one GL_POINTS part each,
/// into `list` (emptied first). Nothing when x and y extents are all 0 or inverted.
void BuildExtentsBox(GL_PartList& list, const GL_Extensions* e, juce::Colour colour, float step, float x0,
                     float x1, float y0, float y1, float z0, float z1);

/// The side of a frustum around axis 0 = X, 1 = Y, 2 = Z (2n vertices, 6n
/// indices), from radius r0 at c to radius r1 at c + h along the axis; h = 0
/// gives a flat ring whose normals are capSign times the axis.
void BuildRevolvedBand(GL_Mesh<MeshVertex>& mesh, int segments, const float c[3], int axis, int capSign,
                       float h, float r0, float r1);
