// The drawing half of a frame: camera, pick, clear and the scene in its fixed order.
#include "core/SettingsData.h"
#include "view3d/OpenGL_Context.h"
#include <cmath>

using namespace juce::gl;

namespace
{
bool Finite3(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}
}

void OpenGL_Context::DrawScene(const SceneInputs& in)
{
    const SettingsData& s = SettingsDataInstance;
    AxisVec sim;
    const bool simOn = GetSimPosition(sim);
    // Centre of the camera: the followed position, or the active coordinate system's origin.
    if (s.displayFollowPosition != 0)
    {
        const AxisVec& p = simOn ? sim : in.machine;
        if (Finite3(p.X(), p.Y(), p.Z()))
            camera.centre[0] = (float) p.X(), camera.centre[1] = (float) p.Y(), camera.centre[2] = (float) p.Z();
    }
    else
    {
        camera.centre[0] = (float) in.csOrigin.X();
        camera.centre[1] = (float) in.csOrigin.Y();
        camera.centre[2] = (float) in.csOrigin.Z();
    }
    const double scale = getRenderingScale();
    const int vw = juce::roundToInt(camera.viewportWidth * scale), vh = juce::roundToInt(camera.viewportHeight * scale);
    glViewport(0, 0, vw, vh);
    const Camera::Matrix projection = camera.ProjectionMatrix(), modelView = camera.ModelViewMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelView.data());

    for (int k = 0; k < 3; ++k)
        toolpathFrame.tripleEnabled[k] = GroupEnabled(k);
    toolpathFrame.executingLine = s.displayCompleted != 0 ? in.executingLine : -1;
    if (pickRequested.exchange(false) && s.displayHoover != 0 && toolpath != nullptr)
    {
        toolpath->Pick(toolpathFrame, pickX.load(), pickY.load());
        hoverLine = toolpath->GetHoverLine();
    }

    const juce::Colour back(s.color3DBack);
    glClearColor(back.getFloatRed(), back.getFloatGreen(), back.getFloatBlue(), back.getFloatAlpha());
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (s.displayObjects != 0)
        for (const auto& m : models) m->DrawInPlace();
    glDisable(GL_MULTISAMPLE);
    for (int g = 0; g < 3; ++g)
        if (s.displayGrid != 0 && GroupEnabled(g))
            grids[g]->DrawLineParts();
    for (int g = 0; g < 3; ++g)
        if (s.displayLimits != 0 && GroupEnabled(g))
            limitBoxes[g]->DrawLineParts();
    if (s.displayAxesLines != 0)
        axisLines->DrawLinePartsAt((float) in.workOrigin.X(), (float) in.workOrigin.Y(), (float) in.workOrigin.Z(),
                                   (float) in.workAngle);
    if (s.displayExtents != 0)
    {
        for (int g = 0; g < 3; ++g)
            if (fileExtents[g] != nullptr && GroupEnabled(g))
                fileExtents[g]->DrawLineParts();
        for (int g = 0; g < 3; ++g)
            if (feedExtents[g] != nullptr && GroupEnabled(g))
                feedExtents[g]->DrawLineParts();
    }
    glEnable(GL_MULTISAMPLE);
    if (s.displayAxesCenter != 0)
    {
        const AxisVec& o = in.csOrigin;
        if (GroupEnabled(0))
            axisTriads[0]->Draw((float) o.X(), (float) o.Y(), (float) o.Z(), (float) in.csAngle);
        if (GroupEnabled(1))
            axisTriads[1]->Draw((float) o.A(), (float) o.B(), (float) o.C(), 0.0f);
        if (GroupEnabled(2))
            axisTriads[2]->Draw((float) o.U(), (float) o.V(), (float) o.W(), 0.0f);
    }
    if (s.displayToolpathHistory != 0)
    {
        glDisable(GL_DEPTH_TEST);
        history.Draw();
    }
    DrawMarkers(in);
    DrawToolpath();
    if (extensions.glActiveTexture != nullptr && s.displayGauges > 0)
    {
        overlay.Paint(vh, s.displayGauges, in.machine);
        overlay.Flush(vh);
        glViewport(0, 0, vw, vh);
    }
}

void OpenGL_Context::DrawMarkers(const SceneInputs& in)
{
    const SettingsData& s = SettingsDataInstance;
    AxisVec sim;
    const bool simOn = GetSimPosition(sim);
    const double* o = s.displayAxisOrigin;
    for (int g = 0; g < 3; ++g)
    {
        const int a = 3 * g;
        machineMarkers[g]->SetPosition((float) (in.machine.axis[a] + o[a]), (float) (in.machine.axis[a + 1] + o[a + 1]),
                                       (float) (in.machine.axis[a + 2] + o[a + 2]));
        if (simOn)
            simMarkers[g]->SetPosition((float) sim.axis[a], (float) sim.axis[a + 1], (float) sim.axis[a + 2]);
    }
    if (s.displayAxisLink != 0)
    {
        if (toolpath != nullptr)
        {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_MULTISAMPLE);
            glDisable(GL_CULL_FACE);
            toolpath->DrawSkin(s.color3DWireSkin);
            glEnable(GL_CULL_FACE);
        }
        glDisable(GL_DEPTH_TEST);
        wires[0]->Draw(juce::Colour(s.color3DWire), machineMarkers[0]->GetPosition(), machineMarkers[2]->GetPosition());
        if (simOn)
            wires[1]->Draw(juce::Colour(s.color3DWire), simMarkers[0]->GetPosition(), simMarkers[2]->GetPosition());
    }
    if (in.toolNumber != lastTool)
    {
        lastTool = in.toolNumber;
        for (auto& m : machineMarkers)
        {
            if (in.toolNumber > 0)
                m->SetTool(&extensions, in.toolNumber, (float) in.toolDiameter);
            else
                m->SetLabel(&extensions, juce::String(), 0.0f);
        }
    }
    // A group whose position is unknown (no controller yet) has no marker to show.
    for (int g = 0; g < 3; ++g)
    {
        const float* p = machineMarkers[g]->GetPosition();
        if (GroupEnabled(g) && Finite3(p[0], p[1], p[2]))
            machineMarkers[g]->Draw();
    }
    if (simOn)
        for (int g = 0; g < 3; ++g)
        {
            const float* p = simMarkers[g]->GetPosition();
            if (GroupEnabled(g) && Finite3(p[0], p[1], p[2]))
                simMarkers[g]->Draw();
        }
}

void OpenGL_Context::DrawToolpath()
{
    if (toolpath == nullptr)
        return;
    const SettingsData& s = SettingsDataInstance;
    if (s.displayDepthTest != 0)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if (s.displayMultisample != 0)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    ReadSelectedLines(toolpathFrame.selectedLines);
    if (s.displayHoover != 0)
        toolpath->DrawHover(toolpathFrame);
    toolpath->Draw(toolpathFrame);
}
