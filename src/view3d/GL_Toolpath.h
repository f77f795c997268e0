#pragma once
// The loaded program's path in the 3D view: one line-strip buffer per vertex
// chunk of the preview builder, uploaded once per loaded program and drawn
// every frame with the executed part, the highlighted lines and the hovered
// line as sub-ranges of the same buffers. A triple (XYZ, ABC, UVW) is drawn by
// pointing the vertex array at its three floats of the 48-byte vertex.
//
// The toolpath keeps its own copy of every line's vertex ranges, taken at the
// rebuild while the renderer holds the preview builder's lock: drawing and
// picking never walk the program store, whose range lists the builder drops
// and replaces during its next run.
//
// Threads: render thread only, with the view's GL context current.
#include "view3d/GL_Part.h"
#include <memory>
#include <vector>

class GL_Toolpath
{
public:
    /// Layout of one preview vertex as the builder stores it.
    static constexpr int vertexStride = 48;
    static constexpr int colourOffset = 36;
    static constexpr int lineOffset = 40;
    static constexpr int chunkSize = 32768;

    struct Range
    {
        int first;
        int count;
    };

    /// What one frame draws besides the plain path (taken by the renderer).
    struct FrameState
    {
        bool tripleEnabled[3] = {true, false, false};
        /// Program line (0-based) being executed, -1 when nothing runs.
        int executingLine = -1;
        /// Highlighted program lines, 1-based as the line list adds them.
        std::vector<int> selectedLines;
    };

    GL_Toolpath() = default;
    /// Clear must have run with the context current (the renderer's closing does).
    ~GL_Toolpath();
    GL_Toolpath(const GL_Toolpath&) = delete;
    GL_Toolpath& operator=(const GL_Toolpath&) = delete;

    /// Releases every part and forgets the line ranges. The hovered line
    /// stays (only Pick changes it), so a rebuild of the path keeps showing
    /// the line under the mouse; with no parts it simply draws nothing.
    void Clear();
    void SetLineWidth(float t);
    /// 0xAARRGGBB settings colours, stored in memory order red, green, blue, alpha.
    void SetSelectedColour(uint32_t argb) { selectedColour = SwapRedBlue(argb); }
    void SetCompletedColour(uint32_t argb) { completedColour = SwapRedBlue(argb); }
    void SetHoverColour(uint32_t argb) { hoverColour = SwapRedBlue(argb); }
    static uint32_t SwapRedBlue(uint32_t argb)
    {
        return ((argb & 0xffu) << 16) | ((argb >> 16) & 0xffu) | (argb & 0xff00ff00u);
    }

    /// Uploads one chunk of `n` vertices (48 bytes each) as its line strip and,
    /// for n > 3, the skin between its XYZ and UVW points.
    void AddChunk(const GL_Extensions* e, const void* vertices, int n);
    /// The vertex ranges of every program line: ranges of line i are
    /// ranges[lineStart[i] .. lineStart[i + 1]).
    void SetLineRanges(std::vector<int> lineStart, std::vector<Range> ranges);

    int GetChunkCount() const { return (int) chunkParts.size(); }
    int GetHoverLine() const { return hoverLine; }
    const GL_Part* GetChunkPart(int c) const { return chunkParts[(size_t) c].get(); }
    const GL_Part* GetSkinPart(int c) const { return skinParts[(size_t) c].get(); }

    void Draw(const FrameState& frame) const;
    void DrawHover(const FrameState& frame) const;
    void DrawSkin(uint32_t skinArgb) const;
    /// Sets the hovered line from window pixel (x, y), y from the bottom. Does
    /// nothing at x = 0 or y = 0 and nothing while the toolpath is empty.
    void Pick(const FrameState& frame, int x, int y);

    /// The completed split of the path for an executing line: the chunk and
    /// the offset of the start point of its first move; false: no split.
    bool FindSplit(int executingLine, int& splitChunk, int& splitOffset) const;
    /// The stretch (start, length) of chunk c covered by a range; false when
    /// the range does not touch chunk c.
    static bool Stretch(const Range& r, int c, int& start, int& length);

private:
    void DrawRange(int triple, uint32_t colour, int colourOffsetBytes, unsigned int buffer, float width, int first,
                   int count) const;
    void DrawLineStretches(const FrameState& frame, int line, int chunk, uint32_t colour, float width) const;
    const Range* RangesOf(int line, int& count) const;

    std::vector<std::unique_ptr<GL_Part>> chunkParts;
    std::vector<std::unique_ptr<GL_Part>> skinParts;
    const GL_Extensions* extensions = nullptr;
    std::vector<int> lineStart;
    std::vector<Range> lineRanges;
    int hoverLine = -1;
    float normalWidth = 1.0f, selectedWidth = 1.5f, completedWidth = 1.0f, hoverWidth = 2.5f;
    uint32_t selectedColour = 0, completedColour = 0, hoverColour = 0;
};
