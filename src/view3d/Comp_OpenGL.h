#pragma once
// The 3D view: a component that owns the renderer attached to it, turns
// mouse input into camera changes and pick requests, follows the machine
// position on a timer and offers the camera, the simulated tool position and
// repaint requests to the rest of the program.
//
// Threads: every member runs on the message thread. The camera is shared
// with the renderer and reached only through the context's camera lock; the
// display switches reach the renderer in the scene inputs, taken again
// whenever a repaint is requested so that a View command shows in the next frame.
//
// When OpenGL cannot be started, or the context is lost, the view paints a
// message in its own area instead of the scene.
#include "view3d/OpenGL_Context.h"
#include "preview/PreviewInstances.h"
#include "command/dispatch/CommandInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_OpenGL : public juce::Component, public PreviewMarkerView, public ViewCameraControl, private juce::Timer
{
public:
    Comp_OpenGL();
    ~Comp_OpenGL() override;

    float GetFieldOfView() const override { return context.GetCamera().fieldOfView; }
    void SetFieldOfView(float f) override;
    void GetPan(float& x, float& y, float& z) const override;
    void SetPan(float x, float y) override;
    void GetAngle(float& x, float& y, float& z) const override;
    void SetAngle(float x, float y, float z) override;
    void GetEye(float& x, float& y, float& z) const override;
    void GetCenter(float& x, float& y, float& z) const override;
    void SetCenter(float x, float y, float z) override;
    void GetRotation(float& x, float& y, float& z) const override;
    void SetRotation(float x, float y, float z);
    void GetScale(float& x, float& y, float& z) const override;
    double GetAspectRatio() const override
    {
        return getWidth() > 0 && getHeight() > 0 ? (double) getWidth() / (double) getHeight() : 1.0;
    }
    void SetScale(float x, float y, float z);

    void SetSimPosition(bool show, const AxisVec& p) override { context.SetSimPosition(show, p); }
    bool GetSimPosition(AxisVec& p) const override { return context.GetSimPosition(p); }
    void InvalidateScene();
    void InvalidateExtents() override { context.InvalidateExtents(); }
    /// Empties the trail of past machine positions.
    void ClearToolpathHistory() override { context.ClearHistory(); }
    void TriggerRepaint() { context.triggerRepaint(); }
    void RequestRepaint() override;
    OpenGL_Context& GetContext() { return context; }
    void StartRefreshTimer(int ms);
    void StopRefreshTimer();

    /// The line the last hover pick found, -1 none.
    int GetHoverLine() const { return context.GetHoverLine(); }
    /// The text painted instead of the scene; empty while the scene is drawn.
    juce::String GetStatusText() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& e, float scale) override;

private:
    void timerCallback() override;
    /// Stores the camera's view angles in the settings record.
    static void StoreAngles(const Camera& c);
    /// Hands the renderer the positions and display switches as they are now.
    void TakeSceneInputs() { context.SetSceneInputs(SceneInputs::Take()); }

    OpenGL_Context context;
    int mouseX = 0, mouseY = 0;
    AxisVec lastMachine, lastWork;
    uint32_t attachTime = 0;
    juce::String shownStatus;
};
