// Scene set-up and release of the renderer: every GL object of a context is
// made here (and in the toolpath rebuild) and released when the context closes.
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "view3d/MeshBuilders.h"
#include "view3d/OpenGL_Context.h"
#include "view3d/SceneGrid.h"

using namespace juce::gl;

// Covers the objects DrawScene and DrawMarkers use without a null check. Extents, models and the
// toolpath are left out, because a scene without them is still valid.
bool OpenGL_Context::SceneComplete() const
{
    if (axisLines == nullptr || wires[0] == nullptr || wires[1] == nullptr)
        return false;
    for (int g = 0; g < 3; ++g)
        if (axisTriads[g] == nullptr || limitBoxes[g] == nullptr || grids[g] == nullptr
            || machineMarkers[g] == nullptr || simMarkers[g] == nullptr)
            return false;
    return true;
}

// Builds everything from the current settings and can run again at any time on the render thread,
// with the context current. The toolpath is not part of it: neither this method nor ReleaseScene
// touches its buffers.
void OpenGL_Context::SetUpScene(bool setLights)
{
    const SettingsData& s = SettingsDataInstance;
    const int* en = s.displayAxisEnabled;
    const GL_Extensions* e = &extensions;
    // Must come first: it frees the old GL objects and also clears extentsInvalid, which is raised
    // again further down.
    ReleaseScene();
    axisLines = std::make_unique<GL_PartList>();
    // A line is shown when its axis is enabled in at least one group: the first for index 0, 3 or
    // 6, the second for 1, 4 or 7, the third for 2, 5 or 8.
    BuildAxisLines(*axisLines, e, en[0] || en[3] || en[6], en[1] || en[4] || en[7], en[2] || en[5] || en[8]);
    for (int g = 0; g < 3; ++g)
    {
        juce::String names[3];
        bool enabled[3];
        float origin[3];
        for (int i = 0; i < 3; ++i)
        {
            names[i] = juce::String::charToString((juce::juce_wchar) Axis::IndexToLetter(3 * g + i));
            enabled[i] = en[3 * g + i] != 0;
            origin[i] = (float) s.displayAxisOrigin[3 * g + i];
        }
        axisTriads[g] = std::make_unique<AxisTriad>(e, names, enabled, origin);
        limitBoxes[g] = std::make_unique<GL_PartList>();
        BuildLimitsBox(*limitBoxes[g], e, g);
        grids[g] = std::make_unique<GL_PartList>();
        BuildGrid(*grids[g], e, g);
    }
    // The extents boxes went with the old scene; bring them back from the
    // builder's extents rather than waiting for the next program load.
    extentsInvalid = true;
    for (int g = 0; g < 3; ++g)
    {
        const float orient[3] = {(float) s.displayAxisOrientation[3 * g], (float) s.displayAxisOrientation[3 * g + 1],
                                 (float) s.displayAxisOrientation[3 * g + 2]};
        machineMarkers[g] = std::make_unique<PositionMarker>(e, juce::Colour(s.color3DPositionPos), juce::String(),
                                                             orient, true);
        simMarkers[g] = std::make_unique<PositionMarker>(e, juce::Colour(s.color3DPositionSim), juce::String(),
                                                         orient, true);
    }
    // The new markers carry no label yet; forgetting the last tool lets DrawMarkers label them in
    // the next frame.
    lastTool = -1;
    wires[0] = std::make_unique<GL_Line>();
    wires[1] = std::make_unique<GL_Line>();
    // A scene set-up starts an empty trail in the current colour; the ring
    // itself lives as long as the renderer, so the position polling never
    // writes into a trail being replaced.
    history.SetColour(juce::Colour(s.color3DToolpathHistory));
    history.Clear();
    ReadModelList();
    // Swap once per display refresh.
    setSwapInterval(1);
    glEnable(GL_DEPTH_TEST);
    // A fragment must be nearer than the stored depth, so of two at equal depth the first one
    // drawn stays.
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    // Triangles wound counter-clockwise on screen are front faces; the others are culled, so
    // geometry with reversed winding shows its inside.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Chosen before GL_COLOR_MATERIAL is enabled, because enabling it copies the current colour
    // into the selected properties at once. From then on a colour call sets ambient and diffuse,
    // and lit parts need no material of their own.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT, GL_FILL);
    glLineWidth(1.0f);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glEnable(GL_MULTISAMPLE);
    // Lights are state of the context, not objects of the scene, so they outlive a rebuild within
    // the same context.
    if (setLights)
        SetLights();
    {
        // GetGLText may be asked from another thread while the strings are being replaced.
        std::lock_guard<std::mutex> guard(textLock);
        const GLenum names[4] = {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS};
        for (int i = 0; i < 4; ++i)
        {
            // A context may answer null (lost or limited): keep an empty text.
            const auto* text = reinterpret_cast<const char*>(glGetString(names[i]));
            // Cut to 255 characters; the extension list is usually far longer.
            glTexts[i] = text != nullptr ? juce::String::fromUTF8(text).substring(0, 255) : juce::String();
        }
    }
    sceneReady = true;
    // The frame that sets the scene up draws nothing, so ask for another one.
    triggerRepaint();
}

// GL transforms a light's position and spot direction by the model-view matrix in force at the
// call and keeps the result in eye coordinates. Camera matrices loaded later therefore do not move
// these lights.
void OpenGL_Context::SetLights()
{
    // The last component of p0 is 0, which makes light 0 directional: it shines from the direction
    // (1, 1.1, 0.5) and has no place in space.
    const GLfloat a0[] = {0, 0, 0, 1}, d0[] = {1, 1, 1, 1}, s0[] = {1, 1, 1, 1}, p0[] = {1.0f, 1.1f, 0.5f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, a0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, d0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, s0);
    glLightfv(GL_LIGHT0, GL_POSITION, p0);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.5f);
    glEnable(GL_LIGHT0);
    // Light 1 has a position, and its direction is the exact opposite, so the beam runs through
    // the origin. The distance there is about 3.88, and the attenuation set below leaves 1 / (1.5
    // + 0.5 * 3.88 + 0.2 * 15.08), about 0.15.
    const GLfloat a1[] = {0.1f, 0.1f, 0.1f, 1}, p1[] = {-2.0f, -1.8f, -2.8f, 1.0f}, dir1[] = {2.0f, 1.8f, 2.8f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, a1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, d0);
    glLightfv(GL_LIGHT1, GL_SPECULAR, s0);
    glLightfv(GL_LIGHT1, GL_POSITION, p1);
    glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1.5f);
    glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.5f);
    glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.2f);
    // Measured from the axis of the beam, so the full cone is 60 degrees wide.
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 30.0f);
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, dir1);
    glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 2.0f);
    glEnable(GL_LIGHT1);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    // Back faces are lit with their normals reversed, which matters wherever culling is off.
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
    const GLfloat md[] = {1, 1, 1, 1}, ma[] = {0, 0, 0, 1}, ms[] = {0.8f, 0.8f, 0.8f, 0.3f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, md);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ma);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, ms);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 100.0f);
    lightsSet = true;
}

// Must run on the render thread while the context is still current. Every step copes with a scene
// that was never built, so the first set-up can call it too.
void OpenGL_Context::ReleaseScene()
{
    // Clear comes before the list is destroyed and its pointer emptied; a null pointer is
    // accepted.
    auto drop = [](std::unique_ptr<GL_PartList>& l) {
        if (l != nullptr)
            l->Clear();
        l.reset();
    };
    drop(axisLines);
    for (int g = 0; g < 3; ++g)
    {
        axisTriads[g].reset();
        drop(limitBoxes[g]);
        drop(grids[g]);
        drop(fileExtents[g]);
        drop(feedExtents[g]);
        machineMarkers[g].reset();
        simMarkers[g].reset();
    }
    wires[0].reset();
    wires[1].reset();
    for (auto& m : models) m->Clear();
    models.clear();
    modelCount = 0;
    // Gives up only the GL side; the recorded points are emptied separately, by Clear in
    // SetUpScene.
    history.ReleaseGL();
    extentsInvalid = false;
}

// The last chance to free GL objects, as the context goes away afterwards. The flags are reset so
// that the next context starts with a new scene and new lights.
void OpenGL_Context::openGLContextClosing()
{
    if (toolpath != nullptr)
    {
        // The next context must show the same path: rebuild it from the builder.
        toolpathRebuild = toolpath->GetChunkCount() > 0;
        toolpath->Clear();
        toolpath.reset();
    }
    // Pending line ranges belonged to the dropped toolpath; RebuildToolpath asks for them again
    // after it has refilled the buffers.
    rangesPending = false;
    ReleaseScene();
    overlay.Release();
    hoverLine = -1;
    lightsSet = false;
    sceneReady = false;
    // Only a running renderer becomes Lost; Unsupported stays, so GetStatus keeps giving the
    // reason why nothing was drawn.
    if (status.load() == Status::Running)
        status = Status::Lost;
}
