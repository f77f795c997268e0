#include "view3d/Comp_OpenGL.h"
#include "core/SettingsData.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "view3d/View3DInstances.h"
#include <cmath>

namespace
{
// How long a shown view may wait for its first GL context before the view
// says that OpenGL could not be started.
constexpr uint32_t contextStartTimeoutMs = 3000;
}

Comp_OpenGL::Comp_OpenGL()
{
    lastMachine.SetZero();
    lastWork.SetZero();
    context.ChangeCamera([](Camera& c) { c.LoadFromSettings(); });
    setOpaque(true);
    TakeSceneInputs();
    context.attachTo(*this);
    attachTime = juce::Time::getMillisecondCounter();
}

Comp_OpenGL::~Comp_OpenGL()
{
    stopTimer();
    // Detaching closes the context on its thread; the renderer's closing
    // callback releases every GL object before the context goes.
    context.detach();
}

void Comp_OpenGL::SetFieldOfView(float f)
{
    context.ChangeCamera([f](Camera& c) { c.fieldOfView = f; });
    SettingsDataInstance.displayCameraFieldOfView = f;
}

void Comp_OpenGL::GetPan(float& x, float& y, float& z) const
{
    const Camera c = context.GetCamera();
    x = c.pan[0], y = c.pan[1], z = c.pan[2];
}

void Comp_OpenGL::SetPan(float x, float y)
{
    context.ChangeCamera([x, y](Camera& c) { c.pan[0] = x, c.pan[1] = y; });
    SettingsDataInstance.displayCameraPanX = x;
    SettingsDataInstance.displayCameraPanY = y;
}

void Comp_OpenGL::GetAngle(float& x, float& y, float& z) const
{
    const Camera c = context.GetCamera();
    x = c.angle[0], y = c.angle[1], z = c.angle[2];
}

void Comp_OpenGL::SetAngle(float x, float y, float z)
{
    StoreAngles(context.ChangeCamera([x, y, z](Camera& c) {
        c.angle[0] = x, c.angle[1] = y, c.angle[2] = z;
        return c;
    }));
}

void Comp_OpenGL::StoreAngles(const Camera& c)
{
    SettingsDataInstance.displayCameraAngleX = c.angle[0];
    SettingsDataInstance.displayCameraAngleY = c.angle[1];
    SettingsDataInstance.displayCameraAngleZ = c.angle[2];
}

void Comp_OpenGL::GetEye(float& x, float& y, float& z) const
{
    const Camera c = context.GetCamera();
    x = c.eye[0], y = c.eye[1], z = c.eye[2];
}

void Comp_OpenGL::GetCenter(float& x, float& y, float& z) const
{
    const Camera c = context.GetCamera();
    x = c.centre[0], y = c.centre[1], z = c.centre[2];
}

void Comp_OpenGL::SetCenter(float x, float y, float z)
{
    context.ChangeCamera([x, y, z](Camera& c) { c.centre[0] = x, c.centre[1] = y, c.centre[2] = z; });
}

void Comp_OpenGL::GetRotation(float& x, float& y, float& z) const
{
    const Camera c = context.GetCamera();
    x = c.rotation[0], y = c.rotation[1], z = c.rotation[2];
}

void Comp_OpenGL::SetRotation(float x, float y, float z)
{
    context.ChangeCamera([x, y, z](Camera& c) { c.rotation[0] = x, c.rotation[1] = y, c.rotation[2] = z; });
}

void Comp_OpenGL::GetScale(float& x, float& y, float& z) const
{
    const Camera c = context.GetCamera();
    x = c.scale[0], y = c.scale[1], z = c.scale[2];
}

void Comp_OpenGL::SetScale(float x, float y, float z)
{
    context.ChangeCamera([x, y, z](Camera& c) { c.scale[0] = x, c.scale[1] = y, c.scale[2] = z; });
}

void Comp_OpenGL::InvalidateScene()
{
    // The rebuilt scene draws with the settings that asked for it.
    TakeSceneInputs();
    context.InvalidateScene();
}

void Comp_OpenGL::RequestRepaint()
{
    // The frame this asks for (or the timer's next one) must draw with the
    // switches a View command has just changed.
    TakeSceneInputs();
    // While the machine moves, the position timer drives the frames.
    if (const MotionEngine* engine = MotionEngineInstance)
    {
        const int state = engine->GetState();
        if ((state == 2 || state == 3) && engine->GetInterpolatorState() <= 2)
            return;
    }
    if (SettingsDataInstance.display3DRefresh > 100
        && juce::Time::getMillisecondCounter() - context.GetLastFrameTime() < 100)
        return;
    context.triggerRepaint();
}

void Comp_OpenGL::StartRefreshTimer(int ms)
{
    startTimer(ms);
}

void Comp_OpenGL::StopRefreshTimer()
{
    stopTimer();
}

juce::String Comp_OpenGL::GetStatusText() const
{
    switch (context.GetStatus())
    {
        case OpenGL_Context::Status::Running: return {};
        case OpenGL_Context::Status::Unsupported:
            return "3D view unavailable: the OpenGL driver offers no fixed-function drawing.";
        case OpenGL_Context::Status::Lost: return "3D view unavailable: the OpenGL context was lost.";
        case OpenGL_Context::Status::NotStarted:
            if (isShowing() && juce::Time::getMillisecondCounter() - attachTime > contextStartTimeoutMs)
                return "3D view unavailable: OpenGL could not be started.";
            return {};
    }
    return {};
}

void Comp_OpenGL::paint(juce::Graphics& g)
{
    // Normally the renderer covers the whole area; this shows only when it cannot.
    g.fillAll(juce::Colour(SettingsDataInstance.color3DBack));
    const juce::String text = GetStatusText();
    if (text.isNotEmpty())
    {
        g.setColour(juce::Colours::white);
        g.setFont(15.0f);
        g.drawFittedText(text, getLocalBounds().reduced(10), juce::Justification::centred, 3);
    }
}

void Comp_OpenGL::resized()
{
    const int w = getWidth(), h = getHeight();
    context.ChangeCamera([w, h](Camera& c) { c.viewportWidth = w, c.viewportHeight = h; });
    context.triggerRepaint();
}
