#pragma once
// The main form. This start-up version is an empty content component; its log
// and status lines go to standard output. The tabbed form with its panels
// replaces it.
//
// Threads: constructed and painted on the message thread; LogAdd and
// SetStatusText may be called from any thread.
#include "gui/GuiInstances.h"
#include "core/CoreInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

struct SettingsData;

class MainForm : public juce::Component, public LogSink
{
public:
    MainForm();
    ~MainForm() override;

    void paint(juce::Graphics& g) override;

    /// Posts a line for the application log; with `timed` it is prefixed by the
    /// milliseconds since start.
    static void LogAdd(const juce::String& text, bool timed);
    /// Posts a text for the status line and returns at once.
    static void SetStatusText(const juce::String& text);
    /// The headless libraries' log and status lines, once start-up has
    /// published the form as LogSinkInstance.
    void AddLogLine(const std::string& text, bool timed) override;
    void ShowStatusText(const std::string& text) override;

    /// Covers the form with a translucent overlay that takes every click
    /// (true) or removes it (false), while a program dialog is open; setting
    /// the state it already has does nothing. Message thread only.
    void SetBusy(bool busy);
    bool IsBusy() const { return busyOverlay != nullptr; }
    void resized() override;

    /// Opens the settings dialog on a copy of the live settings record, after
    /// asking for the settings password when one is set. Does nothing while a
    /// settings window is open. Message thread only.
    void ShowSettings();
    /// The settings window's close: with 2 the edited copy replaces the live
    /// record, is saved and applied; any other result leaves everything as it
    /// was. Message thread only.
    void OnSettingsClosed(int result, const SettingsData& copy);
    bool IsSettingsOpen() const { return settingsOpen; }

private:
    bool settingsOpen = false;
    std::unique_ptr<juce::Component> busyOverlay;
};
