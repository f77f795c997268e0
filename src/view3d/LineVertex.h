#pragma once
// A coloured point of a dotted line, a label stroke or an extents box: three
// floats and the colour as bytes red, green, blue, alpha in memory order.
#include <juce_graphics/juce_graphics.h>
#include <cstdint>

#pragma pack(push, 1)
struct LineVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint8_t colour[4] = {0, 0, 0, 0};

    LineVertex() = default;
    LineVertex(const float point[3], juce::Colour c);
    LineVertex(float px, float py, float pz, juce::Colour c);

    /// The colour as one little-endian word: alpha << 24 | blue << 16 | green << 8 | red.
    uint32_t GetColourWord() const;

    /// glColor4ubv + glVertex3fv; between glBegin and glEnd.
    void Emit() const;
    /// Client arrays for a bound vertex buffer of LineVertex starting at offset 0.
    static void SetArrays();
};
#pragma pack(pop)
static_assert(sizeof(LineVertex) == 16, "LineVertex is handed to GL with stride 16");
