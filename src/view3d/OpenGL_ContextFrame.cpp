// The drawing half of a frame: camera, pick, clear and the scene in its fixed order.
#include "view3d/OpenGL_Context.h"
#include <cmath>

using namespace juce::gl;

namespace
{
// One NaN or infinite coordinate is enough to reject the whole triple.
bool Finite3(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}
}

// Needs a complete scene: grids, limit boxes, axis lines, triads and markers are used without a
// null check, while the extents boxes and the toolpath may be missing and are tested. The order
// matters: the matrices must be loaded before the pick and the first draw call, and each step sets
// the depth test or multisampling it depends on because earlier steps leave them changed.
void OpenGL_Context::DrawScene(const SceneInputs& in)
{
    const SceneInputs::Display& d = in.display;
    AxisVec sim;
    const bool simOn = GetSimPosition(sim);
    // The message thread moves the camera while this frame draws: the frame
    // sets the centre and then draws from a copy, holding the lock only for that.
    Camera view;
    {
        std::lock_guard<std::mutex> guard(cameraLock);
        // Centre of the camera: the followed position, or the active coordinate system's origin.
        if (d.followPosition != 0)
        {
            // While a simulated position is shown it takes precedence over the machine position.
            // If X, Y or Z is not finite, the camera keeps the centre it had, so the matrices
            // never receive a NaN from here.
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
        view = camera;
    }
    const double scale = getRenderingScale();
    // The camera holds its viewport in unscaled units, GL wants physical pixels: 800 x 600 at a
    // rendering scale of 1.5 becomes 1200 x 900.
    const int vw = juce::roundToInt(view.viewportWidth * scale), vh = juce::roundToInt(view.viewportHeight * scale);
    glViewport(0, 0, vw, vh);
    const Camera::Matrix projection = view.ProjectionMatrix(), modelView = view.ModelViewMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.data());
    // Model-view stays the current matrix mode for the drawing below; PositionMarker::Draw pushes
    // and multiplies whichever matrix is current.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelView.data());

    // The frame state is filled before the pick, because Pick, DrawHover and Draw all work from
    // it.
    for (int k = 0; k < 3; ++k)
        toolpathFrame.tripleEnabled[k] = d.GroupEnabled(k);
    toolpathFrame.executingLine = d.completed != 0 ? in.executingLine : -1;
    // The exchange comes first in the condition, so a request is used up even when hovering is off
    // or there is no toolpath; it cannot fire in a later frame with an outdated mouse position.
    if (pickRequested.exchange(false) && d.hover != 0 && toolpath != nullptr)
    {
        toolpath->Pick(toolpathFrame, pickX.load(), pickY.load());
        hoverLine = toolpath->GetHoverLine();
    }

    const juce::Colour back(d.back);
    glClearColor(back.getFloatRed(), back.getFloatGreen(), back.getFloatBlue(), back.getFloatAlpha());
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Set again in every frame, since the markers and the toolpath of the previous one leave the
    // depth test and multisampling as they last needed them.
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (d.objects != 0)
        for (const auto& m : models) m->DrawInPlace();
    // The grids, limits, axis lines and extents are drawn without multisampling; it comes back on
    // for the triads.
    glDisable(GL_MULTISAMPLE);
    for (int g = 0; g < 3; ++g)
        if (d.grid != 0 && d.GroupEnabled(g))
            grids[g]->DrawLineParts();
    for (int g = 0; g < 3; ++g)
        if (d.limits != 0 && d.GroupEnabled(g))
            limitBoxes[g]->DrawLineParts();
    if (d.axesLines != 0)
        axisLines->DrawLinePartsAt((float) in.workOrigin.X(), (float) in.workOrigin.Y(), (float) in.workOrigin.Z(),
                                   (float) in.workAngle);
    if (d.extents != 0)
    {
        // These boxes exist only after RebuildExtents found a loaded program, hence the null
        // tests.
        for (int g = 0; g < 3; ++g)
            if (fileExtents[g] != nullptr && d.GroupEnabled(g))
                fileExtents[g]->DrawLineParts();
        for (int g = 0; g < 3; ++g)
            if (feedExtents[g] != nullptr && d.GroupEnabled(g))
                feedExtents[g]->DrawLineParts();
    }
    glEnable(GL_MULTISAMPLE);
    if (d.axesCenter != 0)
    {
        const AxisVec& o = in.csOrigin;
        // Only the first triad turns with the coordinate system's angle; the other two get the
        // origin of their own three axes and no rotation.
        if (d.GroupEnabled(0))
            axisTriads[0]->Draw((float) o.X(), (float) o.Y(), (float) o.Z(), (float) in.csAngle);
        if (d.GroupEnabled(1))
            axisTriads[1]->Draw((float) o.A(), (float) o.B(), (float) o.C(), 0.0f);
        if (d.GroupEnabled(2))
            axisTriads[2]->Draw((float) o.U(), (float) o.V(), (float) o.W(), 0.0f);
    }
    if (d.toolpathHistory != 0)
    {
        // Without the depth test the trail is not hidden by models or grids drawn before it.
        glDisable(GL_DEPTH_TEST);
        history.Draw();
    }
    DrawMarkers(in);
    DrawToolpath(d);
    if (extensions.glActiveTexture != nullptr && d.gauges > 0)
    {
        overlay.Paint(vh, d, in.machine);
        overlay.Flush(vh);
        // Leave the full scene viewport behind, whatever the overlay used for its gauges.
        glViewport(0, 0, vw, vh);
    }
}

// Positions are stored in the markers first, because the wires take their end points from them.
// The tool label is brought up to date before the markers are drawn, so a tool change shows in the
// same frame.
void OpenGL_Context::DrawMarkers(const SceneInputs& in)
{
    const SceneInputs::Display& d = in.display;
    AxisVec sim;
    const bool simOn = GetSimPosition(sim);
    const double* o = d.axisOrigin;
    for (int g = 0; g < 3; ++g)
    {
        // Index of the group's first axis: group 1 starts at 3 and covers axis[3] to axis[5].
        const int a = 3 * g;
        // The display origin is added to the machine position of each axis: 12 with an origin of
        // -2 puts the marker at 10. The simulated position is used as it comes.
        machineMarkers[g]->SetPosition((float) (in.machine.axis[a] + o[a]), (float) (in.machine.axis[a + 1] + o[a + 1]),
                                       (float) (in.machine.axis[a + 2] + o[a + 2]));
        if (simOn)
            simMarkers[g]->SetPosition((float) sim.axis[a], (float) sim.axis[a + 1], (float) sim.axis[a + 2]);
    }
    if (d.axisLink != 0)
    {
        if (toolpath != nullptr)
        {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_MULTISAMPLE);
            // With culling on, the parts of the skin that turn their back to the camera would
            // vanish. It is switched on again straight after, as later drawing expects it.
            glDisable(GL_CULL_FACE);
            toolpath->DrawSkin(d.wireSkin);
            glEnable(GL_CULL_FACE);
        }
        glDisable(GL_DEPTH_TEST);
        // The wire joins the markers of the first and third group; with the depth test off it
        // stays visible through the skin.
        wires[0]->Draw(juce::Colour(d.wire), machineMarkers[0]->GetPosition(), machineMarkers[2]->GetPosition());
        if (simOn)
            wires[1]->Draw(juce::Colour(d.wire), simMarkers[0]->GetPosition(), simMarkers[2]->GetPosition());
    }
    // Rebuilding body and label is costly compared with drawing them, so it happens only when the
    // number changes. SetUpScene resets lastTool to -1, which makes new markers pick up the
    // current tool.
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
        if (d.GroupEnabled(g) && Finite3(p[0], p[1], p[2]))
            machineMarkers[g]->Draw();
    }
    if (simOn)
        for (int g = 0; g < 3; ++g)
        {
            const float* p = simMarkers[g]->GetPosition();
            if (d.GroupEnabled(g) && Finite3(p[0], p[1], p[2]))
                simMarkers[g]->Draw();
        }
}

// Leaves the depth test and multisampling as the display switches ask; code that follows must set
// what it needs.
void OpenGL_Context::DrawToolpath(const SceneInputs::Display& d)
{
    if (toolpath == nullptr)
        return;
    if (d.depthTest != 0)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if (d.multisample != 0)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    // Read in every frame, so a changed selection shows without rebuilding the toolpath buffers.
    ReadSelectedLines(toolpathFrame.selectedLines);
    // Drawn before the path: under GL_LESS, chosen in SetUpScene, a later fragment at equal depth
    // fails the test, so swapping the two calls can change the picture.
    if (d.hover != 0)
        toolpath->DrawHover(toolpathFrame);
    toolpath->Draw(toolpathFrame);
}
