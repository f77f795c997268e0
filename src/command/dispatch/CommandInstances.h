#pragma once
// The command subsystem's program-wide objects. As everywhere
// (core/CoreInstances.h): declared here, defined in this subsystem, set and
// cleared only by the application's start-up and shut-down sequence (src/app).
//
// Threads: set and cleared on the message thread.
#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

class Command;
class ControllerConnect;
struct AxisVec;

/// The program-wide command object; exists while the main window exists.
extern Command* CommandInstance;

/// The open of the saved controller beside the window
/// (command/controller/ControllerConnect.h); null outside the window's life
/// (headless tools, unit tests), where the controller is opened directly.
extern ControllerConnect* ControllerConnectInstance;

// What the commands need of the main window, which lives above this layer,
// one interface a role; the main window implements them all as one
// MainWindowControl.

/// The window itself, for the pipe actions, the busy overlay and the help
/// commands: its visibility, its MDI line, its overlay and progress bar, the
/// log and about windows.
class MainWindowShell
{
public:
    virtual ~MainWindowShell() = default;
    /// Shows or hides the top-level main window. Message thread.
    virtual void SetMainWindowVisible(bool visible) = 0;
    /// Runs a line as if typed into the MDI field (which refuses as it does
    /// for typed text). Message thread.
    virtual void ExecuteMdi(const juce::String& text) = 0;
    /// Whether a dialog of the main form is open or its busy overlay shown:
    /// the commands that need the operator's attention are then off.
    virtual bool IsUserInterfaceBlocked() const { return false; }
    /// Whether any dialog, alert or prompt is open (the busy overlay of
    /// work that ends by itself does not count). Message thread.
    virtual bool IsAnyDialogOpen() const { return false; }
    /// The main form's busy overlay and its progress bar (0 to 1); a window
    /// without them answers false and ignores the calls. Message thread.
    virtual bool IsBusy() const { return false; }
    virtual void SetBusy(bool /*busy*/) {}
    virtual void SetProgress(double /*fraction*/) {}
    /// "Help/Show Log ..." and "Help/About ...": the log window and a new
    /// splash window. Message thread.
    virtual void ShowLog() {}
    virtual void ShowAbout() {}
};

/// The file, import and settings commands' part. Message thread.
class FileCommandsWindow
{
public:
    virtual ~FileCommandsWindow() = default;
    /// Shows the options dialog of an import (`fileType` 2 DXF, 3 HPGL,
    /// 4 Gerber, 5 NC drill) on `file` and returns at once; when the user
    /// accepts, the options go back into the settings and to
    /// FileHandlers::StartImport. False when no dialog could be shown.
    virtual bool ShowImportOptions(int /*fileType*/, const juce::String& /*file*/) { return false; }
    /// The lock the user-interface refresh holds while it reads settings,
    /// kinematics and interpreter tables; null when there is none.
    virtual juce::CriticalSection* GetRefreshLock() { return nullptr; }
    /// After a new settings record: the 3D view (its scene rebuilt when
    /// `rebuildScene`) and both timers, the theme colours, the window title
    /// and the main form's settings.
    virtual void ApplyLoadedSettings(bool /*rebuildScene*/) {}
    /// After a language change (the toolbar tooltips already set): the main
    /// form's settings.
    virtual void ApplyLanguage() {}
    /// "File/Settings ...": the settings dialog.
    virtual void ShowSettings() {}
};

/// The coordinate value dialogs and the "Start Loop ..." prompt. Message
/// thread. The window answers through the command object's coordinate-dialog
/// role: CoordDialogHandlers::OnCoordDialogClosed and OnLoopCountChosen.
class CoordPromptWindow
{
public:
    virtual ~CoordPromptWindow() = default;
    /// Opens the coordinate dialog titled `title` with the nine axis values
    /// `shown` (display units), in a modal window of its own; its closing
    /// calls CoordDialogHandlers::OnCoordDialogClosed with the modal result
    /// and `kind`.
    /// False when no dialog could be opened (then nothing will call back).
    virtual bool ShowCoordDialog(const juce::String& /*title*/, const AxisVec& /*shown*/, int /*kind*/)
    {
        return false;
    }
    /// Asks for a number of passes (1..100000, 1 offered) in a modal prompt;
    /// the answer reaches CoordDialogHandlers::OnLoopCountChosen (0 for
    /// Cancel). False when no prompt could be shown.
    virtual bool AskLoopCount() { return false; }
};

/// The main form's dialog host and panels, for the program, view,
/// tool-table, controller and camera commands. Message thread. A window
/// without them ignores the calls and answers false.
class DialogHostWindow
{
public:
    virtual ~DialogHostWindow() = default;
    /// Opens program dialog `which` (0 transformation, 1 shift, 2 scale,
    /// 3 rotate, 4 mirror, 5 points, 6 warp, 7 tool table); nothing while one
    /// of them is open or for another value.
    virtual void ShowDialog(int /*which*/) {}
    /// Whether a window of ShowDialog is open.
    virtual bool IsDialogOpen() const { return false; }
    /// Opens the G-code editor on the loaded program, or loads the program
    /// again into the editor already open.
    virtual void ShowEditor() {}
    /// Asked by the application's quit: true when the G-code editor holds no
    /// edits that would be lost (or none is open); false while it asks the
    /// user, and then `closed` runs once the user let them go (never when
    /// the user keeps them).
    virtual bool CloseEditorForQuit(std::function<void()> /*closed*/) { return true; }
    /// The View/Panel switches: panel 0 the position column, 1 the 3D view,
    /// 2 the G-code panel.
    virtual void SetPanelVisible(int /*panel*/, bool /*visible*/) {}
    /// The user area of the first display; false when none is known.
    virtual bool GetDisplayArea(int& /*x*/, int& /*y*/, int& /*w*/, int& /*h*/) const { return false; }
    /// Takes the main window out of full-screen mode and gives it these bounds.
    virtual void PlaceMainWindow(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
    /// The widths of the left column and of the G-code panel, laid out at once.
    virtual void SetPanelSizes(int /*leftColumn*/, int /*gcodePanel*/) {}
    /// The controller's network parameters and the camera offsets, each in a
    /// modal window behind the busy overlay, which goes when it closes.
    virtual void ShowControllerParams() {}
    virtual void ShowCameraOffset() {}
};

/// The toolbar and the override rows the commands' states drive. Message thread.
class ToolbarWindow
{
public:
    virtual ~ToolbarWindow() = default;
    /// Shows the feed (or spindle) panel's override row when it is hidden
    /// and hides it when it is shown.
    virtual void ToggleOverrideControls(bool /*spindle*/) {}
    /// Every toolbar button takes the enabled and ticked flags of its
    /// command's item, without a change notification.
    virtual void UpdateToolbarButtons() {}
    /// The first toolbar button (toolbar and button order) of `commandId`
    /// gets `text` as its tooltip; nothing when no button runs it.
    virtual void SetToolbarTooltip(int /*commandId*/, const juce::String& /*text*/) {}
};

/// The main window as the command object reaches it: every role above.
class MainWindowControl : public MainWindowShell,
                          public FileCommandsWindow,
                          public CoordPromptWindow,
                          public DialogHostWindow,
                          public ToolbarWindow
{
};

/// The main window's controls; null while there is no main window, and the
/// "show", "hide" and "mdi " actions then do nothing.
extern MainWindowControl* MainWindowControlInstance;

/// The log window's three reports, which a profile backup also holds; they
/// live with the dialogs, above this layer.
class SystemReportSource
{
public:
    virtual ~SystemReportSource() = default;
    /// The computer, connected-device and USB reports. Message thread.
    virtual juce::String ComputerReport() = 0;
    virtual juce::String DeviceReport() = 0;
    virtual juce::String USBReport() = 0;
};

/// Null while the application has no dialogs layer (headless tools): the
/// backup's report entries then say that no report was available.
extern SystemReportSource* SystemReportSourceInstance;
// ---- what the program and view commands drive above this layer

/// The 3D view's camera as the View commands move it; the 3D view implements
/// it. Angles in radians; positions in scene units. Message thread.
class ViewCameraControl
{
public:
    virtual ~ViewCameraControl() = default;
    virtual float GetFieldOfView() const = 0;
    virtual void SetFieldOfView(float f) = 0;
    virtual void GetPan(float& x, float& y, float& z) const = 0;
    virtual void SetPan(float x, float y) = 0;
    virtual void GetAngle(float& x, float& y, float& z) const = 0;
    virtual void SetAngle(float x, float y, float z) = 0;
    virtual void GetEye(float& x, float& y, float& z) const = 0;
    virtual void GetCenter(float& x, float& y, float& z) const = 0;
    virtual void SetCenter(float x, float y, float z) = 0;
    virtual void GetRotation(float& x, float& y, float& z) const = 0;
    virtual void GetScale(float& x, float& y, float& z) const = 0;
    /// The view's width over its height (1 while it has no size).
    virtual double GetAspectRatio() const = 0;
    /// The simulated tool's position; false while its marker is hidden.
    virtual bool GetSimPosition(AxisVec& p) const = 0;
    /// Empties the trail of past machine positions.
    virtual void ClearToolpathHistory() = 0;
    /// A frame soon (throttled as the view throttles its own requests).
    virtual void RequestRepaint() = 0;
};

/// The G-code panel's navigation, searches, MDI line and bookmarks; the
/// panel implements it. Message thread.
class GCodePanelControl
{
public:
    virtual ~GCodePanelControl() = default;
    virtual void SelectNextLine() = 0;
    virtual void SelectNextPage() = 0;
    virtual void SelectPreviousLine() = 0;
    virtual void SelectPreviousPage() = 0;
    /// Moves the simulated tool by `delta` of the program's path length.
    virtual void StepSimulation(double delta) = 0;
    virtual void SelectNextComment() = 0;
    virtual void SelectNextToolChange() = 0;
    virtual void SelectNextSpindleWord() = 0;
    virtual void FocusMDI() = 0;
    virtual void ShowMDIHistory() = 0;
    virtual void ClearMDIHistory() = 0;
    virtual void SelectNextBookmark() = 0;
    virtual void SelectPreviousBookmark() = 0;
    virtual void SelectAllBookmarks() = 0;
    virtual void ToggleBookmarks() = 0;
    virtual void ClearBookmarks() = 0;
    /// Clears the bookmarks, then bookmarks the block of rows around the
    /// selection from the tool change (spindle word) before it to the one
    /// after it, or to the end.
    virtual void BookmarkToolBlock() = 0;
    virtual void BookmarkSpindleBlock() = 0;
    /// The first selected row, -1 when none.
    virtual int GetSelectedRow() const = 0;
    /// The bookmarked rows, ascending.
    virtual std::vector<int> GetBookmarks() const = 0;
};

/// The main window's 3D view and G-code panel; null while they do not exist,
/// and the commands that drive them then do nothing.
extern ViewCameraControl* ViewCameraControlInstance;
extern GCodePanelControl* GCodePanelControlInstance;
