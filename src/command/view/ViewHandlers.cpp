// The "View" menu: camera presets and zoom of the 3D view, following the
// machine position, the display switches of the 3D view, the panel switches
// and the reset of the window layout.
#include "command/view/ViewHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <cmath>

namespace
{
namespace C = CommandId;

constexpr float halfPi = 1.5707964f;
// The eye distance is divided by this single-precision factor when a height
// is turned into a field of view.
constexpr double fieldFactor = (double) 1.2f;
// Minus 30 degrees in radians. ResetWindows uses it for both the stored perspective angles and the
// camera, so the perspective preset afterwards gives the same view.
constexpr double minusPiSixth = -0.5235987755982988;

// The display switches: the setting each toggles.
struct DisplaySwitch
{
    int id;
    // A pointer to member, not to a value: a row names the setting, and the handlers apply it to
    // SettingsDataInstance when they run.
    int SettingsData::*field;
};
// ShowGauges has no row because its setting is a signed mask that a 0/1 toggle would destroy;
// ToggleGauges handles it. The handlers keep references to these rows, so the table must have
// static lifetime.
const DisplaySwitch displaySwitches[] = {
    { C::ShowGrid, &SettingsData::displayGrid },
    { C::ShowAxesLines, &SettingsData::displayAxesLines },
    { C::ShowAxesCenter, &SettingsData::displayAxesCenter },
    { C::ShowLimits, &SettingsData::displayLimits },
    { C::ShowExtents, &SettingsData::displayExtents },
    { C::ShowToolpathHistory, &SettingsData::displayToolpathHistory },
    { C::ShowHoover, &SettingsData::displayHoover },
    { C::ShowCompleted, &SettingsData::displayCompleted },
    { C::ShowDepthTest, &SettingsData::displayDepthTest },
    { C::ShowMultisample, &SettingsData::displayMultisample },
    { C::ShowObjects, &SettingsData::displayObjects },
};
// The row index is the panel number given to SetPanel and on to the window's SetPanelVisible, so
// the order of the rows must not change.
const DisplaySwitch panelSwitches[] = {
    { C::PanelPosition, &SettingsData::displayPanelPos },
    { C::Panel3D, &SettingsData::displayPanel3D },
    { C::PanelGCode, &SettingsData::displayPanelGCode },
};

void Repaint(ViewCameraControl& view)
{
    view.RequestRepaint();
}

// The machine position, or the simulated tool's while its marker is shown;
// false when X, Y or Z is not known.
bool FollowedPosition(const ViewCameraControl& view, double& x, double& y, double& z)
{
    AxisVec p;
    // An axis that nobody fills in stays NaN and fails the finite test at the end.
    p.SetAllNaN();
    if (!view.GetSimPosition(p))
    {
        // Cleared again so that nothing a failed GetSimPosition may have left in p passes for a
        // position.
        p.SetAllNaN();
        if (ControllerStateInstance != nullptr)
        {
            // One snapshot serves all three axes, so X, Y and Z come from the same status.
            const ControllerStatus status = ControllerStateInstance->Snapshot();
            for (int i = 0; i < 3; ++i) p.axis[i] = status.machinePos[i];
        }
    }
    x = p.axis[0], y = p.axis[1], z = p.axis[2];
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Turns a height into a full opening angle in radians, from the eye's distance along Z. The factor
// 1.2 makes the view show 2 * half / 1.2 units at that distance: half = 20 gives about 33.3. With
// the eye 100 away that is 2 * atan(20 / 120), about 0.33. The sign of the eye's Z does not
// matter.
float FieldOfViewForHalfHeight(const ViewCameraControl& view, double half)
{
    float ex, ey, ez;
    view.GetEye(ex, ey, ez);
    return (float) (2.0 * std::atan(half / (std::fabs((double) ez) * fieldFactor)));
}
}

// Runs the point through the view's transforms one after another: relative to the centre, the
// rotation about X, Y and Z, the scale, then the camera angle. Rotations do not commute, so the
// order matters. The pan is left out on purpose: callers pass the result to SetPan to bring the
// point to the middle of the view.
Point3 ViewHandlers::ViewOffset(const ViewCameraControl& view, double x, double y, double z)
{
    float cx, cy, cz, rx, ry, rz, sx, sy, sz, ax, ay, az;
    view.GetCenter(cx, cy, cz);
    view.GetRotation(rx, ry, rz);
    view.GetScale(sx, sy, sz);
    view.GetAngle(ax, ay, az);
    Point3 q { x - cx, y - cy, z - cz };
    Point3 r;
    // q and r take turns as source and target, so no rotation reads a coordinate it has already
    // overwritten.
    r.RotatedX(q, rx);
    q.RotatedY(r, ry);
    r.RotatedZ(q, rz);
    r.Set(r.x * sx, r.y * sy, r.z * sz);
    q.RotatedX(r, ax);
    r.RotatedY(q, ay);
    return r;
}

// The height picks the step, and the width counts only above 1000. The limits are exclusive: 2560
// x 1440 gives 1280 x 720, 1920 x 1080 gives 900 x 680, 1366 x 768 gives 800 x 600, and a height
// of exactly 600 gives 640 x 480.
void ViewHandlers::ResetWindowSize(int displayW, int displayH, int& width, int& height)
{
    if (displayH > 1000)
    {
        width = displayW > 1920 ? 1280 : 900;
        height = displayW > 1920 ? 720 : 680;
    }
    else if (displayH > 600) width = 800, height = 600;
    else if (displayH > 480) width = 640, height = 480;
    else width = 600, height = 400;
}

// The handlers capture this object, so it must outlive the table. Camera and window pointers are
// looked up when a command runs, not here, so they may be set or cleared in between.
void ViewHandlers::AddHandlers(CommandHandlerTable& t)
{
    // One handler serves the whole id range; an id in it that is not top, side or front is treated
    // as the perspective view.
    t.Add(C::ViewTop, C::ViewPerspective, [](const CommandCall& c) {
        ViewCameraControl* view = ViewCameraControlInstance;
        if (view == nullptr) return;
        const SettingsData& s = SettingsDataInstance;
        if (c.id == C::ViewTop) view->SetAngle(0.0f, 0.0f, 0.0f);
        else if (c.id == C::ViewSide) view->SetAngle(-halfPi, -halfPi, 0.0f);
        else if (c.id == C::ViewFront) view->SetAngle(-halfPi, 0.0f, 0.0f);
        else view->SetAngle((float) s.displayCameraPerspectiveX, (float) s.displayCameraPerspectiveY, 0.0f);
        Repaint(*view);
    });
    t.Add(C::ViewZoomIn, C::ViewZoomOut, [](const CommandCall& c) {
        ViewCameraControl* view = ViewCameraControlInstance;
        if (view == nullptr) return;
        // A smaller field of view magnifies. Both directions use the same factor, so one step in
        // and one step out cancel apart from rounding: 1.0 becomes about 0.87 and then 1.0 again.
        view->SetFieldOfView(c.id == C::ViewZoomIn ? view->GetFieldOfView() / 1.15f : view->GetFieldOfView() * 1.15f);
        Repaint(*view);
    });
    t.Add(C::ViewZoomPosition, [this](const CommandCall&) { ZoomPosition(); });
    t.Add(C::ViewZoomPart, [this](const CommandCall&) { ZoomPart(); });
    t.Add(C::ViewFollowPosition, [this](const CommandCall&) { FollowPosition(); });
    t.Add(C::ViewCenterZero, [this](const CommandCall&) { CenterZero(); });
    t.Add(C::ShowGauges, [this](const CommandCall&) { ToggleGauges(); });
    t.Add(C::ViewResetWindows, [this](const CommandCall&) { ResetWindows(); });
    for (const DisplaySwitch& d : displaySwitches)
        t.Add(d.id, [this, &d](const CommandCall&) { ToggleDisplay(d.id, SettingsDataInstance.*(d.field)); });
    // The panel number is captured by value because the loop variable is gone when the handler
    // runs.
    for (int panel = 0; panel < 3; ++panel)
        t.Add(panelSwitches[panel].id, [this, panel](const CommandCall&) {
            int& value = SettingsDataInstance.*(panelSwitches[panel].field);
            SetPanel(panel, value == 0);
            command.RefreshAll();
        });
}

// `value` refers to the setting itself, so the change is stored at once. Any non-zero value counts
// as on and becomes 0. Setting and tick change even when there is no 3D view.
void ViewHandlers::ToggleDisplay(int id, int& value)
{
    value = value == 0 ? 1 : 0;
    // The trail starts anew when it is shown again.
    if (id == C::ShowToolpathHistory && value == 0 && ViewCameraControlInstance != nullptr) ViewCameraControlInstance->ClearToolpathHistory();
    if (ViewCameraControlInstance != nullptr) ViewCameraControlInstance->RequestRepaint();
    if (CommandItem* item = command.GetItem(id)) item->ticked = value != 0;
    command.RefreshAll();
}

void ViewHandlers::ToggleGauges()
{
    // The value is a mask of the gauges, shown while positive: negating it
    // hides them and a second negation brings the same gauges back.
    int& gauges = SettingsDataInstance.displayGauges;
    // For example 7 becomes -7 and then 7 again. A mask of 0 has no gauges to bring back and stays
    // 0, unticked.
    gauges = -gauges;
    if (ViewCameraControlInstance != nullptr) ViewCameraControlInstance->RequestRepaint();
    if (CommandItem* item = command.GetItem(C::ShowGauges)) item->ticked = gauges > 0;
    command.RefreshAll();
}

// Does not refresh the command states, so that several panels can be set in a row; the caller
// calls RefreshAll afterwards.
void ViewHandlers::SetPanel(int panel, bool visible)
{
    SettingsDataInstance.*(panelSwitches[panel].field) = visible ? 1 : 0;
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->SetPanelVisible(panel, visible);
    if (CommandItem* item = command.GetItem(panelSwitches[panel].id)) item->ticked = visible;
}

void ViewHandlers::ZoomPosition()
{
    ViewCameraControl* view = ViewCameraControlInstance;
    double x, y, z;
    // With no known position there is nothing to zoom to: the camera stays
    // as it is instead of being sent to a point that does not exist.
    if (view == nullptr || !FollowedPosition(*view, x, y, z)) return;
    // The offset ignores the current pan, so it can replace the pan outright, whatever the pan was
    // before.
    const Point3 q = ViewOffset(*view, x, y, z);
    view->SetPan((float) q.x, (float) q.y);
    view->SetFieldOfView(FieldOfViewForHalfHeight(*view, 20.0));
    view->RequestRepaint();
}

void ViewHandlers::ZoomPart()
{
    ViewCameraControl* view = ViewCameraControlInstance;
    const GCode_Loader* loader = GCode_LoaderInstance;
    if (view == nullptr || loader == nullptr) return;
    // The part is what the program cuts: the rapids (the first one comes from
    // wherever the machine stands) would shrink it to a speck.
    const AxisVec feedMin = loader->GetFeedMin(), feedMax = loader->GetFeedMax();
    const Point3 q = ViewOffset(*view, (feedMin.axis[0] + feedMax.axis[0]) / 2, (feedMin.axis[1] + feedMax.axis[1]) / 2,
                                (feedMin.axis[2] + feedMax.axis[2]) / 2);
    // The part's width and height as the view shows them (turned as it is),
    // from the corners of its box.
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    // Each bit of `corner` picks the maximum or minimum of one axis: 5 (binary 101) is maximum X,
    // minimum Y, maximum Z. All eight are needed, since in a turned view any corner can be the
    // outermost.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Point3 c = ViewOffset(*view, (corner & 1) ? feedMax.axis[0] : feedMin.axis[0],
                                    (corner & 2) ? feedMax.axis[1] : feedMin.axis[1],
                                    (corner & 4) ? feedMax.axis[2] : feedMin.axis[2]);
        // The running value stands first on purpose: std::min and std::max then keep it when the
        // corner is NaN. With no usable corner the limits stay infinite, the extent becomes minus
        // infinity and the fallbacks below take over.
        left = std::min(left, c.x), right = std::max(right, c.x);
        bottom = std::min(bottom, c.y), top = std::max(top, c.y);
    }
    // The height the view must show so that the part fits both ways: a view
    // narrower than the part is wide would cut its sides off.
    const double aspect = view->GetAspectRatio();
    // This is the part's whole extent, not half of it; that leaves the margin. A part 100 wide and
    // 40 high at aspect 2 gives max(40, 50) = 50: the view shows about 83 by 167 units and the
    // part fills 0.6 of the width.
    double half = std::max(top - bottom, (right - left) / (aspect > 0.0 ? aspect : 1.0));
    // A program that cuts nothing across the view: the X travel instead.
    if (!(half >= 0.005))
        half = 0.6 * (SettingsDataInstance.motionLimitPos[0] - SettingsDataInstance.motionLimitNeg[0]);
    // Reached when the X limits give no usable travel either, for example when both are equal. The
    // negated comparison also catches NaN, which `half < 0.005` would let through. 25 shows about
    // 42 units.
    if (!(half >= 0.005)) half = 25.0;
    // A program without feed moves has no middle: the pan stays.
    if (std::isfinite(q.x) && std::isfinite(q.y)) view->SetPan((float) q.x, (float) q.y);
    view->SetFieldOfView(FieldOfViewForHalfHeight(*view, half));
    view->RequestRepaint();
}

// Switching on makes the position the centre of the view. Switching off returns the centre to the
// origin and moves the old centre's offset into the pan, so the picture does not jump.
void ViewHandlers::FollowPosition()
{
    int& follow = SettingsDataInstance.displayFollowPosition;
    follow = follow == 0 ? 1 : 0;
    if (ViewCameraControl* view = ViewCameraControlInstance)
    {
        double c0x, c0y, c0z;
        float baseX = 0.0f, baseY = 0.0f;
        bool known = true;
        if (follow != 0)
        {
            // With no known position the camera stays where it is, but the setting and the tick
            // still change to following.
            known = FollowedPosition(*view, c0x, c0y, c0z);
            if (known) view->SetCenter((float) c0x, (float) c0y, (float) c0z);
        }
        else
        {
            float cx, cy, cz, pz;
            // The old centre must be read before it is set to zero, as the pan is worked out from
            // it below.
            view->GetCenter(cx, cy, cz);
            c0x = cx, c0y = cy, c0z = cz;
            view->SetCenter(0.0f, 0.0f, 0.0f);
            view->GetPan(baseX, baseY, pz);
        }
        if (known)
        {
            // Must follow SetCenter, because ViewOffset measures from the new centre. Switching
            // on, the point is the centre itself, so the pan becomes practically zero. Switching
            // off from centre (100, 50, 0) with pan (5, 0), in an unrotated, unscaled top view,
            // gives pan (105, 50).
            const Point3 q = ViewOffset(*view, c0x, c0y, c0z);
            view->SetPan((float) q.x + baseX, (float) q.y + baseY);
        }
        view->RequestRepaint();
    }
    if (CommandItem* item = command.GetItem(C::ViewFollowPosition)) item->ticked = follow != 0;
    command.RefreshAll();
}

void ViewHandlers::CenterZero()
{
    // Following and a fixed centre exclude each other, so the setting is cleared even when there
    // is no view.
    SettingsDataInstance.displayFollowPosition = 0;
    if (ViewCameraControl* view = ViewCameraControlInstance)
    {
        AxisVec work, machine;
        // The work zero is converted to machine coordinates, which the view's centre uses. Without
        // an interpreter `machine` stays zero and the view centres on the machine zero.
        work.SetZero();
        machine.SetZero();
        if (Interpreter::InterpreterInstance != nullptr)
            Interpreter::InterpreterInstance->lookup.WorkToMachine(work, machine, true);
        view->SetCenter((float) machine.axis[0], (float) machine.axis[1], (float) machine.axis[2]);
        view->SetPan(0.0f, 0.0f);
        view->RequestRepaint();
    }
    if (CommandItem* item = command.GetItem(C::ViewFollowPosition)) item->ticked = false;
    command.RefreshAll();
}

// Writes each default to the settings and also to the view, the window or the menu tick that shows
// it. Without a view or window the settings are still reset, except the main window's place and
// bar sizes, which need the display area.
void ViewHandlers::ResetWindows()
{
    SettingsData& s = SettingsDataInstance;
    s.displayCameraPerspectiveX = s.displayCameraPerspectiveY = minusPiSixth;
    ViewCameraControl* view = ViewCameraControlInstance;
    if (view != nullptr)
    {
        view->SetAngle((float) minusPiSixth, (float) minusPiSixth, 0.0f);
        view->SetCenter(0.0f, 0.0f, 0.0f);
        view->SetPan(0.0f, 0.0f);
    }
    s.displayFollowPosition = 0;
    if (CommandItem* item = command.GetItem(C::ViewFollowPosition)) item->ticked = false;
    // The values are settings, not just ticks: the gauges get the positive mask 7, and the depth
    // test is the one switch that starts off. A new display switch needs a row here as well as in
    // displaySwitches, or the reset passes it by.
    const std::pair<int, int> shown[] = { { C::ShowGrid, 1 },          { C::ShowAxesLines, 1 },
                                          { C::ShowAxesCenter, 1 },    { C::ShowGauges, 7 },
                                          { C::ShowLimits, 1 },        { C::ShowExtents, 1 },
                                          { C::ShowToolpathHistory, 1 }, { C::ShowHoover, 1 },
                                          { C::ShowCompleted, 1 },     { C::ShowDepthTest, 0 },
                                          { C::ShowMultisample, 1 },   { C::ShowObjects, 1 } };
    for (const auto& [id, value] : shown)
    {
        if (id == C::ShowGauges) s.displayGauges = value;
        for (const DisplaySwitch& d : displaySwitches)
            if (d.id == id) s.*(d.field) = value;
        if (CommandItem* item = command.GetItem(id)) item->ticked = value != 0;
    }
    if (view != nullptr) view->RequestRepaint();

    s.displayState = 0;
    MainWindowControl* window = MainWindowControlInstance;
    int x, y, w, h;
    if (window != nullptr && window->GetDisplayArea(x, y, w, h))
    {
        int width, height;
        ResetWindowSize(w, h, width, height);
        // Centres the window in the display area; adding x and y keeps it on a display whose area
        // does not start at 0. An area of 1920 x 1080 at the origin gets a 900 x 680 window at
        // left 510, top 200.
        const int left = x + w / 2 - width / 2, top = y + h / 2 - height / 2;
        window->PlaceMainWindow(left, top, width, height);
        // The same numbers go to the settings, so the stored place agrees with the window just
        // moved.
        s.displayX = left, s.displayY = top, s.displayW = width, s.displayH = height;
        s.displayBar1 = s.displayBar2 = 260;
        window->SetPanelSizes(260, 260);
    }
    s.displayDlgX = s.displayDlgY = -1;
    s.displayLogX = s.displayLogY = -1;
    s.displayLogW = 542, s.displayLogH = 480;
    s.displayCamX = s.displayCamY = -1;
    s.displayCamW = 480, s.displayCamH = 310;
    SetPanel(0, true);
    command.RefreshAll();
    SetPanel(1, true);
    SetPanel(2, true);
    command.RefreshAll();
}
