// Mouse input and the position timer of the 3D view.
#include "core/SettingsData.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/View3DInstances.h"
#include "motion/engine/WorkReadout.h"
#include "core/Tolerance.h"

// The pick takes y from the bottom while mouse events count it from the top, hence the flip: in a
// view 600 high, e.y = 10 is passed on as 590.
void Comp_OpenGL::mouseMove(const juce::MouseEvent& e)
{
    context.RequestPick(e.x, getHeight() - e.y);
    RequestRepaint();
}

void Comp_OpenGL::mouseDown(const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
    // mouseDrag measures its first step from this point; without it a drag would begin with a jump
    // from wherever the last one ended.
    mouseX = e.x;
    mouseY = e.y;
    context.RequestPick(e.x, getHeight() - e.y);
    RequestRepaint();
}

void Comp_OpenGL::mouseDrag(const juce::MouseEvent& e)
{
    const juce::ModifierKeys m = e.mods;
    if (!m.isAnyMouseButtonDown())
        return;
    // Exactly one button and no keyboard modifier: anything else only moves the origin.
    const bool noKeys = !m.isAnyModifierKeyDown();
    const bool rightOnly = noKeys && m.isRightButtonDown() && !m.isLeftButtonDown() && !m.isMiddleButtonDown();
    const bool leftOnly = noKeys && m.isLeftButtonDown() && !m.isRightButtonDown() && !m.isMiddleButtonDown();
    if (rightOnly)
    {
        const int dx = e.x - mouseX, dy = e.y - mouseY;
        // The lambda returns the changed camera by value, so StoreAngles works on a copy and not
        // on the camera the context holds.
        StoreAngles(context.ChangeCamera([dx, dy](Camera& c) {
            c.Rotate(dx, dy);
            return c;
        }));
    }
    else if (leftOnly)
    {
        const int dx = e.x - mouseX, dy = e.y - mouseY, w = getWidth(), h = getHeight();
        const Camera c = context.ChangeCamera([=](Camera& cam) {
            cam.Pan(dx, dy, w, h);
            return cam;
        });
        SettingsDataInstance.displayCameraPanX = c.pan[0];
        SettingsDataInstance.displayCameraPanY = c.pan[1];
    }
    // Moved on even when neither branch ran, so letting go of a modifier key in mid-drag continues
    // from the present position instead of jumping by the distance covered meanwhile.
    mouseX = e.x;
    mouseY = e.y;
    RequestRepaint();
}

void Comp_OpenGL::mouseUp(const juce::MouseEvent&) {}

// Selects the line that the context reports as hovered; the position of the click itself is not
// used.
void Comp_OpenGL::mouseDoubleClick(const juce::MouseEvent&)
{
    if (SettingsDataInstance.displayHoover == 0)
        return;
    // Line 0 is the program's first line, a real line; only -1 means none.
    const int line = context.GetHoverLine();
    if (line < 0)
        return;
    if (LineListSelectionInstance != nullptr)
        LineListSelectionInstance->SelectRow(line);
    RequestRepaint();
}

void Comp_OpenGL::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float deltaY = wheel.deltaY;
    // The field of view comes back from the same call that zooms, so the setting takes the value
    // the camera really ended with.
    SettingsDataInstance.displayCameraFieldOfView = context.ChangeCamera([deltaY](Camera& c) {
        c.Zoom(deltaY);
        return c.fieldOfView;
    });
    RequestRepaint();
}

void Comp_OpenGL::mouseMagnify(const juce::MouseEvent&, float)
{
    RequestRepaint();
}

void Comp_OpenGL::timerCallback()
{
    const SceneInputs in = SceneInputs::Take();
    context.SetSceneInputs(in);
    // A status change (context failed or lost) shows as a message in paint.
    const juce::String status = GetStatusText();
    if (status != shownStatus)
    {
        shownStatus = status;
        repaint();
    }
    AxisVec work = in.machine;
    // A machine position that is not finite is never converted; work then stays a copy of it, both
    // comparisons below are skipped and no history point is added.
    if (AxisVec::IsFinite(&in.machine))
        work = WorkReadout::FromMachine(in.machine);
    bool changed = false;
    if (AxisVec::IsFinite(&in.machine))
        changed = !in.machine.EqualsWithin(lastMachine, Tolerance::SamePosition);
    // Catches a tick on which the work position moved although the machine position did not.
    if (!changed && AxisVec::IsFinite(&work))
        changed = !work.EqualsWithin(lastWork, Tolerance::SamePosition);
    // Stored on each tick, changed or not, so a comparison is with the tick just before.
    lastMachine = in.machine;
    lastWork = work;
    if (changed)
    {
        context.AddHistoryPoint(in.machine);
        context.triggerRepaint();
    }
}
