#pragma once
// The renderer of the 3D view. The framework calls it on its render thread;
// each frame rebuilds what was invalidated, loads the camera matrices and
// draws the scene in a fixed order (models, grids, limits, axis lines,
// extents, triads, history, wires, markers, toolpath), then the gauge overlay.
//
// Threads: the message thread only sets the request flags, the camera (under
// `cameraLock`), the simulated position and the scene inputs (under
// `inputsLock`); a frame takes the display switches from its copy of the
// scene inputs, never from the settings record. Every GL object is created,
// drawn and released on the render thread inside the three framework
// callbacks. When the context cannot be created, or lacks the fixed-function
// entry points the view needs, nothing is drawn and GetStatus says why.
#include "view3d/AxisTriad.h"
#include "view3d/Camera.h"
#include "view3d/GL_Line.h"
#include "view3d/GL_Shape.h"
#include "view3d/GL_Toolpath.h"
#include "view3d/NonShaderContext.h"
#include "view3d/PositionMarker.h"
#include "view3d/SceneInputs.h"
#include "view3d/ToolpathHistory.h"
#include <atomic>
#include <mutex>

class OpenGL_Context : public juce::OpenGLContext, public juce::OpenGLRenderer
{
public:
    enum class Status { NotStarted, Running, Unsupported, Lost };

    OpenGL_Context();
    ~OpenGL_Context() override;

    /// A copy of the camera as it is now (the renderer keeps its centre on the
    /// followed position or the coordinate system's origin). Any thread.
    Camera GetCamera() const
    {
        std::lock_guard<std::mutex> guard(cameraLock);
        return camera;
    }
    /// Calls change(camera) under the camera's lock and returns its result;
    /// `change` must neither block nor call GL.
    template <class F>
    auto ChangeCamera(F&& change)
    {
        std::lock_guard<std::mutex> guard(cameraLock);
        return change(camera);
    }

    // ---- message thread: requests, no GL
    void InvalidateScene() { sceneInvalid = true; }
    void InvalidateExtents() { extentsInvalid = true; }
    void RequestPick(int x, int y);
    void SetSimPosition(bool show, const AxisVec& p);
    bool GetSimPosition(AxisVec& p) const;
    int GetHoverLine() const { return hoverLine.load(); }
    void SetSceneInputs(const SceneInputs& in);
    /// Adds a machine position to the trail when all nine values are set.
    void AddHistoryPoint(const AxisVec& p);
    void ClearHistory() { history.Clear(); }
    /// The trail (its ring lives as long as the renderer; the scene set-up
    /// empties it and gives it the current colour).
    const ToolpathHistory& GetHistory() const { return history; }
    /// Number of machine models the last scene set-up built. Render thread.
    int GetModelCount() const { return modelCount.load(); }
    uint32_t GetLastFrameTime() const { return lastFrameTime.load(); }
    bool HasBindBuffer() const { return hasBindBuffer.load(); }
    Status GetStatus() const { return status.load(); }
    /// GL vendor, renderer, version, extensions (empty before the first scene set-up).
    juce::String GetGLText(int which) const;

    /// Render thread: draws the frame into the back buffer and reads it into
    /// an image (the view's snapshot for tests and reports). Call through
    /// executeOnGLThread.
    juce::Image ReadFrame();
    /// Render thread: draws one frame now and waits until GL has finished it
    /// (frame-time measurements). False when no frame could be drawn.
    bool DrawFrameNow();

    // ---- juce::OpenGLRenderer (render thread)
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    /// One frame; false when it only set the scene up (nothing drawn).
    bool Frame();
    void SetUpScene(bool setLights);
    void SetLights();
    void ReadModelList();
    void RebuildExtents();
    void RebuildToolpath();
    /// Copies every line's vertex ranges into the toolpath; false while the
    /// builder does not allow them to be read (not loaded yet, or rebuilding).
    bool CopyLineRanges();
    /// The preview builder's highlighted lines, copied under its lock.
    static void ReadSelectedLines(std::vector<int>& out);
    void DrawScene(const SceneInputs& in);
    void DrawMarkers(const SceneInputs& in);
    void DrawToolpath(const SceneInputs::Display& d);
    void ReleaseScene();
    bool SceneComplete() const;

    GL_Extensions extensions;
    juce::String glTexts[4];
    mutable std::mutex textLock;
    std::atomic<int> pickX{0}, pickY{0};
    std::atomic<bool> pickRequested{false};
    std::atomic<uint32_t> lastFrameTime{0};
    std::atomic<bool> hasBindBuffer{false};
    std::atomic<Status> status{Status::NotStarted};
    std::atomic<int> hoverLine{-1};
    bool lightsSet = false;
    bool sceneReady = false;
    std::atomic<bool> sceneInvalid{false};
    bool toolpathRebuild = false;
    bool rangesPending = false;
    std::atomic<bool> extentsInvalid{false};
    int lastTool = -1;

    std::unique_ptr<GL_PartList> axisLines;
    std::unique_ptr<AxisTriad> axisTriads[3];
    std::unique_ptr<GL_PartList> limitBoxes[3], grids[3];
    std::unique_ptr<GL_PartList> fileExtents[3], feedExtents[3];
    std::unique_ptr<PositionMarker> machineMarkers[3];
    std::atomic<bool> simShown{false};
    std::unique_ptr<PositionMarker> simMarkers[3];
    mutable std::mutex simLock;
    AxisVec simPosition;
    std::unique_ptr<GL_Line> wires[2];
    std::unique_ptr<GL_Toolpath> toolpath;
    std::vector<std::unique_ptr<GL_Shape>> models;   ///< render thread
    std::atomic<int> modelCount{0};
    ToolpathHistory history;
    GL_Toolpath::FrameState toolpathFrame;
    NonShaderContext overlay;

    mutable std::mutex cameraLock;
    Camera camera;
    mutable std::mutex inputsLock;
    SceneInputs inputs;
};
