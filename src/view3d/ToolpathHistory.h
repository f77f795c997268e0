#pragma once
// The trail of positions the machine has actually passed: a fixed ring of the
// last positions read back from the controller (display origins applied),
// compiled into one line strip per axis group (X Y Z, A B C, U V W) whenever
// it changed, drawn newest to oldest.
//
// Threads: AddPoint, Clear and Reset on the message thread (the view's
// position polling) under the write lock; Draw on the render thread with the
// GL context current, reading the ring under the read lock. Display lists go
// with the GL context, not with this object.
#include "core/AxisVec.h"
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

class ToolpathHistory
{
public:
    static constexpr int defaultCapacity = 8192;
    using Point = std::array<float, 9>;

    explicit ToolpathHistory(juce::Colour colour);
    ~ToolpathHistory();

    /// Drops every point and makes a new empty ring of `capacity` slots
    /// (halved while memory fails; none below 4). The ring takes its whole
    /// memory here: adding points allocates nothing.
    void Reset(int capacity);
    void Clear();
    /// Stores `position` (plus the display origins), overwriting the oldest.
    void AddPoint(const AxisVec& position);
    /// Rebuilds the display lists when the ring changed, then calls them.
    /// Render thread.
    void Draw();
    /// The trail's colour from now on. Render thread.
    void SetColour(juce::Colour colour);
    /// Deletes the display lists (the context is closing); the points stay
    /// and are compiled again into the next context. Render thread.
    void ReleaseGL();

    // ---- for tests and the renderer
    int GetCapacity() const { return capacity; }
    int GetWriteIndex() const { return writeIndex; }
    /// The points of the strip, newest first, as Draw emits them.
    std::vector<Point> GetStrip() const;

private:
    juce::ReadWriteLock lock;
    std::vector<Point> slots;   ///< all `capacity` of them from Reset on; guarded by lock
    int capacity = 0;
    int writeIndex = 0;
    int filled = 0;             ///< slots written since Reset, at most capacity
    std::atomic<bool> dirty{false};
    unsigned int displayLists[3] = {0, 0, 0};
    float colour[4];
};
