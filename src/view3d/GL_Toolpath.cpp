/*
 * Uploads the path chunk by chunk and works out which parts of those buffers belong to a program
 * line. The line ranges hold vertex numbers that run on across chunks; FindSplit and Stretch
 * divide them by chunkSize, so each chunk except the last must hold exactly that many vertices.
 * For a highlighted line, DrawLineStretches takes its ranges from RangesOf, cuts them to one chunk
 * with Stretch and passes each piece to DrawRange. Chunks and ranges must therefore come from the
 * same build of the path.
 */
#include "view3d/GL_Toolpath.h"
#include <cmath>
#include <cstring>

using namespace juce::gl;

// After an earlier Clear both lists are empty, so this call touches no GL object.
GL_Toolpath::~GL_Toolpath()
{
    Clear();
}

void GL_Toolpath::Clear()
{
    for (auto it = chunkParts.rbegin(); it != chunkParts.rend(); ++it)
        (*it)->Release();
    chunkParts.clear();
    for (auto it = skinParts.rbegin(); it != skinParts.rend(); ++it)
        (*it)->Release();
    skinParts.clear();
    lineStart.clear();
    lineRanges.clear();
}

void GL_Toolpath::SetLineWidth(float t)
{
    normalWidth = t;
    // The highlights are wider than the plain path by a fixed amount: t = 1 gives 1.5 for selected
    // and 2.5 for hovered lines.
    selectedWidth = t + 0.5f;
    completedWidth = t;
    hoverWidth = t + 1.5f;
}

void GL_Toolpath::SetLineRanges(std::vector<int> starts, std::vector<Range> ranges)
{
    lineStart = std::move(starts);
    lineRanges = std::move(ranges);
}

const GL_Toolpath::Range* GL_Toolpath::RangesOf(int line, int& count) const
{
    count = 0;
    if (line < 0 || (size_t) line + 1 >= lineStart.size())
        return nullptr;
    count = lineStart[(size_t) line + 1] - lineStart[(size_t) line];
    return count > 0 ? &lineRanges[(size_t) lineStart[(size_t) line]] : nullptr;
}

void GL_Toolpath::AddChunk(const GL_Extensions* e, const void* vertices, int n)
{
    extensions = e;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // This emitter serves the display list route only. The colour goes first because glVertex
    // takes the colour current at that moment.
    chunkParts.emplace_back(GL_Part::CreateRaw(e, GL_LINE_STRIP, vertices, n, vertexStride, nullptr, 0,
                                               GL_STATIC_DRAW, [](const void* v) {
                                                   const auto* b = static_cast<const uint8_t*>(v);
                                                   glColor4ubv(b + colourOffset);
                                                   glVertex3fv(reinterpret_cast<const float*>(b));
                                               }));
    // Such a chunk adds no skin part, so skinParts can be shorter than chunkParts.
    if (n <= 3)
        return;
    // The skin: a strip between the UVW and the XYZ point of every vertex.
    std::vector<MeshVertex> s((size_t) 2 * (size_t) n);
    // Copies the nine floats that precede the colour; floats 6 to 8 and 0 to 2 become neighbours
    // in the strip, so n vertices give 2n strip points.
    for (int i = 0; i < n; ++i)
    {
        float f[9];
        std::memcpy(f, bytes + (size_t) i * vertexStride, sizeof f);
        s[(size_t) 2 * i] = MeshVertex(f[6], f[7], f[8]);
        s[(size_t) 2 * i + 1] = MeshVertex(f[0], f[1], f[2]);
    }
    // Each triangle writes its normal to all three corners, so a point keeps the normal of the
    // last triangle that uses it. A triangle without area gets a zero normal instead of a division
    // by zero.
    for (size_t j = 2; j < s.size(); ++j)
    {
        double a[3], b[3], nrm[3];
        for (int k = 0; k < 3; ++k)
        {
            a[k] = (double) s[j - 1].position[k] - s[j].position[k];
            b[k] = (double) s[j - 2].position[k] - s[j].position[k];
        }
        nrm[0] = a[1] * b[2] - a[2] * b[1];
        nrm[1] = a[2] * b[0] - a[0] * b[2];
        nrm[2] = a[0] * b[1] - a[1] * b[0];
        const double l = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
        for (int k = 0; k < 3; ++k)
        {
            const float v = l > 0.0 ? (float) (nrm[k] / l) : 0.0f;
            s[j].normal[k] = s[j - 1].normal[k] = s[j - 2].normal[k] = v;
        }
    }
    skinParts.emplace_back(
        GL_Part::CreateMesh(e, GL_TRIANGLE_STRIP, s.data(), (int) s.size(), nullptr, 0, GL_STATIC_DRAW));
}

bool GL_Toolpath::FindSplit(int executingLine, int& splitChunk, int& splitOffset) const
{
    splitChunk = splitOffset = -1;
    int count = 0;
    const Range* r = RangesOf(executingLine, count);
    if (r == nullptr)
        return false;
    // Everything up to and including the start point of the executing line's
    // first move counts as done.
    const int d = r->first - 1;
    // Negative when the first move starts at vertex 0, as no vertex lies before it.
    if (d < 0)
        return false;
    // A range starting at vertex 32769 gives d = 32768, which is chunk 1, offset 0.
    splitChunk = d / chunkSize;
    splitOffset = d % chunkSize;
    return true;
}

// Both ends a and b are inclusive. For first = 32760 and count = 20 they are 32759 and 32779:
// chunk 0 gets start 32759 and length 9, chunk 1 gets start 0 and length 12, together the 20
// vertices and the start point.
bool GL_Toolpath::Stretch(const Range& r, int c, int& start, int& length)
{
    if (r.first < 0 || r.count <= 0)
        return false;
    // The start point of the range's first move, which the previous vertex
    // holds; a range at the very first vertex has none before it.
    const int a = r.first > 0 ? r.first - 1 : 0;
    const int b = r.first + r.count - 1;
    const int ca = a / chunkSize, cb = b / chunkSize;
    if (c < ca || c > cb)
        return false;
    if (ca == cb)
        start = a % chunkSize, length = b - a + 1;
    else if (c == ca)
        start = a % chunkSize, length = chunkSize - a % chunkSize;
    else if (c == cb)
        start = 0, length = b % chunkSize + 1;
    else
        start = 0, length = chunkSize;
    return true;
}

void GL_Toolpath::DrawRange(int triple, uint32_t colour, int colourOffsetBytes, unsigned int buffer, float width,
                            int first, int count) const
{
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(width);
    extensions->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The pointer is a byte offset into the buffer bound above: triple 2 starts at byte 24.
    glVertexPointer(3, GL_FLOAT, vertexStride, reinterpret_cast<const void*>((size_t) 12 * (size_t) triple));
    // A colour of 0 stands for the colours stored in the vertices, so it cannot be used as a
    // drawing colour.
    if (colour != 0)
    {
        glDisableClientState(GL_COLOR_ARRAY);
        // Red is in the lowest byte and alpha in the highest, as SwapRedBlue leaves them:
        // 0xFF0000FF is opaque red.
        glColor4ub((GLubyte) (colour & 0xff), (GLubyte) ((colour >> 8) & 0xff), (GLubyte) ((colour >> 16) & 0xff),
                   (GLubyte) (colour >> 24));
    }
    else
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, vertexStride, reinterpret_cast<const void*>((size_t) colourOffsetBytes));
    }
    glPushMatrix();
    glDrawArrays(GL_LINE_STRIP, first, count);
    glPopMatrix();
}

void GL_Toolpath::DrawLineStretches(const FrameState& frame, int line, int chunk, uint32_t colour,
                                    float width) const
{
    int count = 0;
    const Range* ranges = RangesOf(line, count);
    const GL_Part& p = *chunkParts[(size_t) chunk];
    for (int i = 0; i < count; ++i)
    {
        int start = 0, length = 0;
        if (!Stretch(ranges[i], chunk, start, length))
            continue;
        // Stretch assumes full chunks, but a chunk may hold fewer vertices: with 100 of them,
        // start 90 and length 20 are cut to length 10. A start beyond the end leaves no positive
        // length, and the piece is skipped.
        if (start + length > p.vertexCount)
            length = p.vertexCount - start;
        if (length <= 0)
            continue;
        for (int k = 0; k < 3; ++k)
            if (frame.tripleEnabled[k])
                DrawRange(k, colour, colourOffset, p.vertexBuffer, width, start, length);
    }
}
