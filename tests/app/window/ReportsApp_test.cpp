// The log window's computer report and the settings' graphics text inside the
// running application: both come from the 3D view's own OpenGL context once
// it has drawn.
#include "AppWindowTest.h"
#include "core/SettingsData.h"
#include "dialogs/Form_Log.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/OpenGL_Context.h"
#include "view3d/View3DInstances.h"

namespace
{
class ReportsApp : public AppWindowTest
{
protected:
    static const OpenGL_Context& Context() { return Comp_OpenGLInstance->GetContext(); }

    static Form_Log* FindLog(juce::Component* c)
    {
        if (auto* log = dynamic_cast<Form_Log*>(c)) return log;
        for (auto* child : c->getChildren())
            if (auto* log = FindLog(child)) return log;
        return nullptr;
    }
    /// The open log window's form; null when none is open.
    static Form_Log* OpenLog()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* log = FindLog(desktop.getComponent(i))) return log;
        return nullptr;
    }
};
}

TEST_F(ReportsApp, TheComputerReportAndTheGraphicsSettingNameTheViewsOpenGL)
{
    ASSERT_TRUE(PumpUntil([] { return Context().GetGLText(0).isNotEmpty(); })) << "the 3D view never drew";
    const juce::String vendor = Context().GetGLText(0), renderer = Context().GetGLText(1),
                       version = Context().GetGLText(2);

    // The start-up checks (tenth tick of the interface timer) or a later tick fill it.
    const juce::String gfx = vendor.substring(0, 30) + ";" + renderer.substring(0, 30) + ";" + version.substring(0, 30);
    EXPECT_TRUE(PumpUntil([&] { return juce::String(SettingsDataInstance.gfx) == gfx; }, 5000))
        << juce::String(SettingsDataInstance.gfx);

    Cmd().ExecuteCommand(1140);  // "Help/Log"
    ASSERT_TRUE(PumpUntil([] { return OpenLog() != nullptr; }));
    Form_Log* log = OpenLog();
    log->GetMenu().setSelectedId(Form_Log::Computer, juce::sendNotificationSync);
    Pump(50);
    const juce::String report = log->GetText();
    EXPECT_TRUE(report.contains("\nOpenGL:\n  Vendor:         " + vendor + "\n  Renderer:       " + renderer
                                + "\n  Version:        " + version + "\n  Extensions:     "))
        << report;
    EXPECT_TRUE(report.contains(juce::String("\n  BindBuffer:     ") + (Context().HasBindBuffer() ? "yes" : "no") + "\n"));
    EXPECT_FALSE(report.contains("unknown (no 3D view"));
    Shot("log_computer_report.png");
    log->GetMenu().setSelectedId(Form_Log::USB, juce::sendNotificationSync);
    Shot("log_usb_report.png");
}
