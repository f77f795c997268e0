#pragma once
// The main form: the content of the main window. Its one tab holds the main
// layout (the left column, the 3D view and the G-code panel);
// below it a status bar with the status text, the progress of worker jobs,
// the controller buffer's fill and the link lamp. It is the program's hub
// for log lines, status text, progress and the busy state, and follows the
// controller on every tick of the user-interface timer.
//
// Threads: message thread, except LogAdd, LogClear, SetStatusText and the
// worker messages (ConverterMessages, PreviewMessages), which any thread may make: they post and return.
#include "gui/GuiInstances.h"
#include "gui/UIState.h"
#include "core/CoreInstances.h"
#include "import/ImportInstances.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

struct SettingsData;
class MainWindow;
class Layout_Main;

class MainForm : public juce::TabbedComponent,
                 public UIState,
                 public juce::ComponentListener,
                 public juce::FileDragAndDropTarget,
                 public LogSink,
                 public ConverterMessages,
                 public PreviewMessages
{
public:
    explicit MainForm(MainWindow* owner = nullptr);
    ~MainForm() override;

    // ---- from any thread

    /// Posts a line for the log; it is shown with the time of day it was
    /// posted, and with `timed` also the milliseconds since the form was
    /// made. Also written to standard output.
    static void LogAdd(const juce::String& text, bool timed);
    /// Posts a line that repeats a message shown elsewhere (a message box, the
    /// status line) for the log; it is left out when the line before it in
    /// the log says the same, or a line posted by LogAdd and not yet in the
    /// log does, as when the sender logged it itself.
    static void LogEcho(const juce::String& text);
    static void LogClear();
    /// Posts a text for the status label; a text that is not empty goes into
    /// the log as well (LogEcho), once also when the sender logs it itself
    /// right after.
    static void SetStatusText(const juce::String& text);
    /// Posts the clearing of the status label if it then still shows `text`
    /// (posted after any SetStatusText before it, so it sees that text).
    static void ClearStatusTextIf(const juce::String& text);
    void AddLogLine(const std::string& text, bool timed) override;
    void ShowStatusText(const std::string& text) override;
    void Progress(double value) override;
    void ImportEnded(int code, const std::string& text) override;
    void ImportNote(const std::string& title, const std::string& text) override;
    void State(int code, const juce::String& text) override;
    void ScriptMessage(const std::string& text) override;

    // ---- message thread

    void UpdateState() override;
    void SetProgress(double value) { progress = value; }
    void SetProgressText(const juce::String& text);
    double* GetProgressValueRef() { return &progress; }
    /// Shows the busy overlay (wait cursor, takes every click) or removes it.
    void SetBusy(bool busy);
    bool IsBusy() const { return busy; }
    /// Whether a window of ShowDialog, or any modal window other than a menu,
    /// is open over the main window.
    bool IsDialogOpen() const;
    /// What a worker's end state does to the form (see the codes in
    /// MainForm_State_CB).
    void OnWorkerState(int code, const juce::String& text);
    void ApplySettings();

    void ShowSettings();
    void OnSettingsClosed(int result, const SettingsData& copy);
    bool IsSettingsOpen() const { return settingsOpen; }

    // ---- the dialog host (MainFormDialogs.cpp)

    /// The program dialogs of ShowDialog.
    enum FormDlgEnum
    {
        DlgTrans = 0, DlgShift = 1, DlgScale = 2, DlgRotate = 3, DlgMirror = 4, DlgPoints = 5, DlgWarp = 6,
        DlgToolTable = 7
    };
    /// Opens the dialog in a window titled "Vantrello " and its component
    /// name, on top, at the remembered dialog place; modal for 0..4 when
    /// "displayDialogOptionModal" is on and always for 6 and 7, never for 5.
    /// Nothing while one is open, for another value or without a dialog maker.
    void ShowDialog(int which);
    /// The window of ShowDialog; null while none is open.
    juce::DocumentWindow* GetDialogWindow() const { return dialogWindow; }
    /// Opens the editor window on first use ("displayEdit*" size and centre),
    /// and loads the program into the editor every time.
    void ShowEditor();
    juce::DocumentWindow* GetEditorWindow() const { return editorWindow; }
    /// The editor's part in the application's quit: true when no editor is
    /// open or it closed now; false while it asks about edits not applied,
    /// and then `closed` runs once the user let it close.
    bool CloseEditorForQuit(std::function<void()> closed);
    /// Opens the log window (not modal, on top, "displayLog*" size and
    /// centre) on the log lines so far; new lines and Clear reach it while it
    /// is open. When it is open, adds an empty line instead.
    void ShowLog();
    juce::DocumentWindow* GetLogWindow() const { return logWindow; }
    /// The View/Panel switches: the left column, the 3D view and the G-code
    /// panel of the main layout.
    void SetPositionPanelVisible(bool visible);
    void Set3DPanelVisible(bool visible);
    void SetGCodePanelVisible(bool visible);
    void componentBeingDeleted(juce::Component& component) override;

    /// The program line last shown as executing; -1 before any.
    int GetExecutingLine() const { return lastLine; }
    /// The log lines so far, as they were given.
    const juce::StringArray& GetLogLines() const { return logLines; }
    /// The log lines as the log window shows them, each after its time.
    juce::StringArray GetShownLogLines() const;
    juce::String GetStatusText() const { return status.getText(); }
    juce::Colour GetLedColour() const;
    double GetBufferProgress() const { return bufferProgress; }
    MainWindow* GetMainWindow() const { return owner; }
    Layout_Main& GetLayoutMain() { return *layoutMain; }
    /// A bubble with `text` (15-point font) pointing at (x, y) of the form,
    /// on the side `placement` allows (juce::BubbleComponent placement
    /// bits), for 1500 ms; a click removes it earlier. Used for toolbar hints.
    void ShowBubble(const juce::String& text, int x, int y, int placement);

    // ---- the left column's panels (message thread)
    /// The left column follows displayPanelPos; the 3D view and the G-code
    /// panel follow displayPanel3D and displayPanelGCode; the right area shows
    /// while either of them does.
    void ApplyPanelVisibility();
    /// Shows the feed (or spindle) panel's override row when hidden, hides it when shown.
    void ToggleOverrideControls(bool spindle);

    void resized() override;
    void paint(juce::Graphics& g) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    /// Zoom Part for a program previewed while the camera is still where a
    /// new profile puts it.
    void FitUntouchedView();
    /// A loaded program or import file becomes the first recent file.
    void AddStoreFileToRecent();
    /// When a log line was posted: the time of day, and the milliseconds
    /// since start that a timed line shows.
    struct LogStamp
    {
        juce::int64 at = 0;  ///< milliseconds since 1970
        int64_t ms = 0;
        bool timed = false;
    };
    static LogStamp StampNow(bool timed);
    void AddLogLineNow(const juce::String& text, const LogStamp& stamp);
    static juce::String ShownLine(const juce::String& text, const LogStamp& stamp);
    void StartupChecks();
    /// The settings' graphics text from the 3D view's context, once the view
    /// has read it (its first frame may come after the start-up checks).
    void FillGraphicsInfo();
    void UpdateLink();
    void UpdateExecutingLine();
    void FollowBlockedState();
    /// The G-code panel shows the program store as it is now.
    void RefreshLines();
    void ApplyColours();
    /// Takes the last load error off the status line, unless another text
    /// has replaced it since.
    void ClearLoadError();
    /// The preview's end note (a "%" that leaves lines unrun): status line and log.
    void ShowEndNote();

    MainWindow* owner = nullptr;
    juce::Colour background;
    std::unique_ptr<juce::Component> busyOverlay;
    bool busy = false;
    int startupCountdown = 10;
    bool graphicsInfoFilled = false;
    std::unique_ptr<Layout_Main> layoutMain;
    juce::Label status;
    juce::String loadErrorShown;   // the load error the status line was given last
    juce::String endNoteLogged;    // the end note the log was given last, for program endNoteSerial
    uint32_t endNoteSerial = 0;
    double progress = 0.0, bufferProgress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::ProgressBar bufferBar { bufferProgress };
    std::unique_ptr<juce::Component> led;
    juce::StringArray logLines;
    std::vector<LogStamp> logStamps;  // one per log line
    bool settingsOpen = false;
    // Owned through the framework: each deletes itself when it closes, and
    // the pointer is cleared as it goes.
    juce::DocumentWindow* dialogWindow = nullptr;
    juce::DocumentWindow* editorWindow = nullptr;
    juce::Component* editorForm = nullptr;
    juce::DocumentWindow* logWindow = nullptr;
    juce::Component* logForm = nullptr;

    int lastLink = 0, lastKind = 0, lastStatusWord = -1, lastSlot = -1, lastLine = -1;
    bool lastEStopEngaged = false;
    bool lastFirmwareAccepted = true;
    bool lastBlocked = false;
};
