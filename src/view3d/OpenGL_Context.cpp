/*
 * Produces the frames of the 3D view and takes in requests made between them. Callers leave
 * positions, scene inputs and pick points in members; renderOpenGL, ReadFrame and DrawFrameNow all
 * go through Frame, which sets up the scene when needed, rebuilds stale parts and draws from a
 * private copy of the inputs. Nothing is drawn until newOpenGLContextCreated has found the
 * fixed-function calls.
 */
#include "view3d/OpenGL_Context.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"

using namespace juce::gl;

OpenGL_Context::OpenGL_Context() : history(juce::Colour(SettingsDataInstance.color3DToolpathHistory))
{
    simPosition.Invalidate();
    // Eight alpha bits let the picking pass read a line number from all 32 bits of a pixel. The
    // format has to be set before the context is attached.
    juce::OpenGLPixelFormat format(8, 8, 16, 0);
    format.multisamplingLevel = 2;
    setPixelFormat(format);
    setMultisamplingEnabled(true);
    setRenderer(this);
    setComponentPaintingEnabled(false);
    setContinuousRepainting(false);
    lastFrameTime = juce::Time::getMillisecondCounter();
}

OpenGL_Context::~OpenGL_Context()
{
    // The owner detaches the context first; the framework then ran the
    // closing callback, which released every GL object.
    setRenderer(nullptr);
}

void OpenGL_Context::RequestPick(int x, int y)
{
    // The flag goes last: raised first, it could be seen with the old coordinates. A second
    // request before the pick replaces the first.
    pickX = x;
    pickY = y;
    pickRequested = true;
}

void OpenGL_Context::SetSimPosition(bool show, const AxisVec& p)
{
    std::lock_guard<std::mutex> guard(simLock);
    simPosition = p;
    simShown = show;
}

bool OpenGL_Context::GetSimPosition(AxisVec& p) const
{
    std::lock_guard<std::mutex> guard(simLock);
    if (!simShown)
        return false;
    p = simPosition;
    return true;
}

void OpenGL_Context::SetSceneInputs(const SceneInputs& in)
{
    std::lock_guard<std::mutex> guard(inputsLock);
    inputs = in;
}

juce::String OpenGL_Context::GetGLText(int which) const
{
    std::lock_guard<std::mutex> guard(textLock);
    return which >= 0 && which < 4 ? glTexts[which] : juce::String();
}

void OpenGL_Context::newOpenGLContextCreated()
{
    // Drops what belonged to an earlier context, whose object names mean nothing in the new one.
    openGLContextClosing();
    extensions = GL_Extensions::FromCurrentContext();
    hasBindBuffer = extensions.HasBindBuffer();
    // The view draws with the fixed-function pipeline; a context without it
    // (a core profile, a broken driver) gets no draw calls at all.
    const bool fixedFunction = glBegin != nullptr && glVertexPointer != nullptr && glLoadMatrixd != nullptr
                               && glLightfv != nullptr && glGenLists != nullptr && glReadPixels != nullptr
                               && glGetString != nullptr;
    // The juce::gl names tested here are function pointers loaded for the context, so a null one
    // means the driver lacks the call.
    status = fixedFunction ? Status::Running : Status::Unsupported;
    if (!fixedFunction && LogSinkInstance != nullptr)
        LogSinkInstance->AddLogLine("3D view: the OpenGL context offers no fixed-function drawing; nothing is shown.",
                                true);
    triggerRepaint();
}

void OpenGL_Context::renderOpenGL()
{
    if (status.load() != Status::Running)
    {
        if (glClearColor != nullptr && glClear != nullptr)
        {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return;
    }
    Frame();
}

juce::Image OpenGL_Context::ReadFrame()
{
    const Camera view = GetCamera();
    const int w = juce::roundToInt(view.viewportWidth * getRenderingScale());
    const int h = juce::roundToInt(view.viewportHeight * getRenderingScale());
    if (status.load() != Status::Running || w <= 0 || h <= 0)
        return {};
    // The first frame of a new scene only sets it up.
    if (!Frame() && !Frame())
        return {};
    juce::Image img(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    std::vector<uint8_t> rgba((size_t) w * (size_t) h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    juce::Image::BitmapData bits(img, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // GL counts rows from the bottom, the image from the top: with h = 600, y = 0 reads
            // row 599. Alpha is forced to 255 because blending can leave lower values in the
            // frame.
            const uint8_t* p = &rgba[((size_t) (h - 1 - y) * (size_t) w + (size_t) x) * 4];
            bits.setPixelColour(x, y, juce::Colour(p[0], p[1], p[2], (uint8_t) 255));
        }
    return img;
}

bool OpenGL_Context::DrawFrameNow()
{
    if (status.load() != Status::Running)
        return false;
    // The second call runs only when the first drew nothing, as after a scene request.
    const bool drawn = Frame() || Frame();
    glFinish();
    return drawn;
}

bool OpenGL_Context::Frame()
{
    lastFrameTime = juce::Time::getMillisecondCounter();
    // The flag is cleared before the work, so a request made during the set-up stays raised for
    // the next frame.
    if (sceneInvalid.exchange(false))
    {
        sceneReady = false;
        SetUpScene(!lightsSet);
        return false;
    }
    if (!sceneReady)
    {
        SetUpScene(!lightsSet);
        return false;
    }
    if (!SceneComplete())
    {
        // This call only marks the scene as not ready; the next one sets it up again.
        sceneReady = false;
        return false;
    }
    if (extentsInvalid.exchange(false))
        RebuildExtents();
    RebuildToolpath();
    // Copied, not default-made: a fresh one would read the settings record here.
    const SceneInputs in = [this] {
        // Held just for the copy, so SetSceneInputs does not wait while the scene is drawn.
        std::lock_guard<std::mutex> guard(inputsLock);
        return inputs;
    }();
    DrawScene(in);
    return true;
}

void OpenGL_Context::AddHistoryPoint(const AxisVec& p)
{
    // A position with a NaN or infinite value is dropped without notice, which keeps it out of the
    // drawn trail.
    if (AxisVec::IsFinite(&p)) history.AddPoint(p);
}
