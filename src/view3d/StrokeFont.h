#pragma once
// Text in the 3D scene as straight strokes of a small built-in font: a glyph
// is s/6-unit strokes on a 4 x 6 grid centred on its point, characters
// advance by s, and every character outside the glyph set draws a square, so
// the layout never depends on the set. A label is a GL_PartList with at most
// one GL_LINES part. Render thread only (BuildTextLabel creates a GL part).
#include "view3d/GL_PartList.h"
#include "view3d/LineVertex.h"
#include <vector>

/// Appends the glyph of `code` (low 8 bits) as segment pairs at `centre`.
void AddGlyph(float size, signed char code, const float centre[3], juce::Colour colour,
              std::vector<LineVertex>& vertices);

/// Replaces the label's content with `text` centred horizontally on `anchor`.
/// `flag` is accepted and not used. An empty text leaves the label without parts.
void BuildTextLabel(GL_PartList& label, const GL_Extensions* e, const juce::String& text, const float anchor[3],
                    juce::Colour colour, int flag, float size);
