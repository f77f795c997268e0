// The per-frame draws of GL_Toolpath: path with executed part and highlights,
// hovered line, skin, and the picking pass.
#include "view3d/GL_Toolpath.h"
#include <algorithm>

using namespace juce::gl;

void GL_Toolpath::Draw(const FrameState& frame) const
{
    int splitChunk = -1, splitOffset = -1;
    const bool split = FindSplit(frame.executingLine, splitChunk, splitOffset);
    for (int c = 0; c < (int) chunkParts.size(); ++c)
    {
        const GL_Part& p = *chunkParts[(size_t) c];
        if (p.extensions == nullptr)
            continue;
        if (!p.useBuffers)
        {
            if (p.displayList != 0)
                glCallList(p.displayList);
            continue;
        }
        if (p.vertexCount <= 0)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            if (!frame.tripleEnabled[k])
                continue;
            if (!split || c > splitChunk)
                DrawRange(k, 0, colourOffset, p.vertexBuffer, normalWidth, 0, p.vertexCount);
            else if (c < splitChunk)
                DrawRange(k, completedColour, colourOffset, p.vertexBuffer, completedWidth, 0, p.vertexCount);
        }
        if (split && c == splitChunk)
        {
            const int done = std::min(splitOffset + 1, p.vertexCount);
            for (int k = 0; k < 3; ++k)
                if (frame.tripleEnabled[k])
                    DrawRange(k, completedColour, colourOffset, p.vertexBuffer, completedWidth, 0, done);
            for (int k = 0; k < 3; ++k)
                if (frame.tripleEnabled[k] && p.vertexCount - splitOffset > 0)
                    DrawRange(k, 0, colourOffset, p.vertexBuffer, normalWidth, splitOffset,
                              p.vertexCount - splitOffset);
        }
        for (int s : frame.selectedLines)
        {
            if (s < 1)
                continue;
            uint32_t colour = selectedColour;
            // Over the hovered line the highlight is half transparent so the
            // hover drawn before shows through.
            if (s - 1 == hoverLine)
                colour = (colour & 0x00ffffffu) | ((colour & 0x80000000u));
            DrawLineStretches(frame, s - 1, c, colour, selectedWidth);
        }
    }
}

void GL_Toolpath::DrawHover(const FrameState& frame) const
{
    if (hoverLine < 0)
        return;
    for (int c = 0; c < (int) chunkParts.size(); ++c)
    {
        const GL_Part& p = *chunkParts[(size_t) c];
        if (p.extensions != nullptr && p.useBuffers && p.vertexCount > 0)
            DrawLineStretches(frame, hoverLine, c, hoverColour, hoverWidth);
    }
}

void GL_Toolpath::DrawSkin(uint32_t skinArgb) const
{
    const juce::Colour colour(skinArgb);
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
    for (const auto& p : skinParts)
        p->Draw(&MeshVertex::SetArrays);
}

void GL_Toolpath::Pick(const FrameState& frame, int x, int y)
{
    if (x == 0 || y == 0)
        return;
    // An empty toolpath (nothing loaded, or a reload under way) shows only
    // background under the mouse: no line, without a pass to read it.
    if (chunkParts.empty() || extensions == nullptr)
    {
        hoverLine = -1;
        return;
    }
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (const auto& p : chunkParts)
    {
        if (p->extensions == nullptr || !p->useBuffers || p->vertexCount <= 0)
            continue;
        for (int k = 0; k < 3; ++k)
            if (frame.tripleEnabled[k])
                DrawRange(k, 0, lineOffset, p->vertexBuffer, normalWidth + 4.0f, 0, p->vertexCount);
    }
    GLubyte pixel[4] = {255, 255, 255, 255};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    uint32_t v = (uint32_t) pixel[0] | ((uint32_t) pixel[1] << 8) | ((uint32_t) pixel[2] << 16)
                 | ((uint32_t) pixel[3] << 24);
    // Without alpha bits the alpha byte reads as 255 whatever was drawn:
    // only the low 24 bits carry the line then.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (alphaBits < 8)
        v = (v & 0x00ffffffu) == 0x00ffffffu ? 0xffffffffu : (v & 0x00ffffffu);
    int line = (int) v;
    // A value that names no line of this program (background, or a pixel the
    // driver blended) is no line.
    if (line < 0 || (size_t) line + 1 >= lineStart.size())
        line = -1;
    hoverLine = line;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
}
