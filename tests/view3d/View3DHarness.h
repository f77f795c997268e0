#pragma once
// A 3D view in its own window on the test display, with helpers that wait for
// its GL context and read frames back. Message thread.
#include "core/SettingsData.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/View3DInstances.h"
#include <gtest/gtest.h>

class View3DHarness
{
public:
    static bool HaveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    View3DHarness(int w = 400, int h = 300)
    {
        view = std::make_unique<Comp_OpenGL>();
        view->setBounds(0, 0, w, h);
        view->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        view->setVisible(true);
    }
    ~View3DHarness()
    {
        view.reset();
        Pump(50);
    }

    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    /// Waits (bounded) for the renderer to run in a live context.
    bool WaitRunning(int timeoutMs = 5000)
    {
        for (int t = 0; t < timeoutMs; t += 20)
        {
            if (view->GetContext().GetStatus() == OpenGL_Context::Status::Running)
                return true;
            Pump(20);
        }
        return false;
    }

    /// A freshly drawn frame, read back on the render thread.
    juce::Image Frame()
    {
        juce::Image img;
        auto& ctx = view->GetContext();
        ctx.executeOnGLThread([&](juce::OpenGLContext&) { img = ctx.ReadFrame(); }, true);
        return img;
    }

    /// Runs `fn` on the render thread and waits for it.
    template <class F>
    void OnGLThread(F fn)
    {
        view->GetContext().executeOnGLThread([&](juce::OpenGLContext&) { fn(); }, true);
    }

    std::unique_ptr<Comp_OpenGL> view;
};

/// Writes `img` as <name>.png into the folder named by VT_VIEW3D_SHOTS, when set
/// (for looking at what the tests draw).
inline void SaveShot(const juce::Image& img, const char* name)
{
    const juce::String dir = juce::SystemStats::getEnvironmentVariable("VT_VIEW3D_SHOTS", {});
    if (dir.isEmpty() || !img.isValid())
        return;
    juce::File file = juce::File(dir).getChildFile(juce::String(name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(img, out);
}

/// Pixel (x, y) with y counted from the top of the image.
inline juce::uint32 Rgb(const juce::Image& img, int x, int y)
{
    return img.getPixelAt(x, y).getARGB() & 0xffffffu;
}
