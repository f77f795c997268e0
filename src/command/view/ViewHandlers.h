#pragma once
// The "View" menu: camera presets and zoom of the 3D view, following the
// machine position, the display switches of the 3D view, the panel switches
// and the reset of the window layout. They reach the 3D view and the main
// form through ViewCameraControlInstance and MainWindowControlInstance and do
// nothing where those are null; the command object gives them its items
// (their ticks) and its refresh. Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include "core/Point3.h"

class Command;
class ViewCameraControl;

class ViewHandlers
{
public:
    explicit ViewHandlers(Command& command) : command(command) {}
    /// The rows of the View menu (155..182).
    void AddHandlers(CommandHandlerTable& table);

    /// Pans to the machine position (the simulated tool's while its marker is
    /// shown) and zooms to about 33 units; nothing while it is not known.
    void ZoomPosition();
    /// Pans to the middle of the program's feed moves and zooms so that their
    /// box, as the view is turned, fills 0.6 of the view's height or width,
    /// whichever is reached first (rapids are not part of the part).
    void ZoomPart();
    /// Toggles following the machine position; the view keeps its place on
    /// the screen as the centre changes.
    void FollowPosition();
    /// Centres the view on the work zero and stops following.
    void CenterZero();
    /// The camera, the display switches, the main window, the bars, the
    /// remembered dialog places and the panels back to their first state.
    void ResetWindows();
    /// Where the scene point lies in the camera's view before the pan.
    static Point3 ViewOffset(const ViewCameraControl& view, double x, double y, double z);
    /// The main window's size for a display's user area of w x h.
    static void ResetWindowSize(int displayW, int displayH, int& width, int& height);

private:
    void ToggleDisplay(int id, int& value);
    void ToggleGauges();
    /// Panel 0 position, 1 3D view, 2 G-code: setting, window and tick.
    void SetPanel(int panel, bool visible);
    Command& command;
};
