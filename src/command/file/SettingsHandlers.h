#pragma once
// Settings files: "File/Settings ...", the export of the settings in force,
// the import of another profile's settings, and the reload of everything
// that depends on a replaced settings record. Message thread, except
// ChangeSettings, which any thread may call.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>
#include <functional>

class Command;
struct SettingsData;

class SettingsHandlers
{
public:
    explicit SettingsHandlers(Command& command) : command(command) {}
    /// The rows of "File/Settings ...", "File/Import Settings ..." and
    /// "File/Export Settings ...".
    void AddHandlers(CommandHandlerTable& table);

    /// "File/Import Settings ..." and "File/Export Settings ...".
    void ImportSettings();
    void ExportSettings();
    /// Writes the settings record into the store and the store to `file`.
    static bool ExportSettingsTo(const juce::File& file, juce::String& error);
    /// Whether the settings password may be asked for where the load was
    /// asked for: in the window, or not (the command pipe).
    enum class Password { Ask, CannotAsk };
    /// The settings password, asked for as the settings dialog asks: once
    /// per program run, in a modal prompt. True when none is set or it was
    /// given (now or before in this run).
    static bool PasswordGiven();
    /// Replaces the settings by those of a profile settings file and
    /// reapplies them (controller, kinematics, interpreter environment,
    /// window); the loaded program stays, its preview built again. Settings
    /// protected by a password are replaced only once it was given; where it
    /// cannot be asked for, they are not. The log says what was taken from
    /// where, or why not. `opened`: loaded for use without ever writing the
    /// profile's own file. A file that cannot be read leaves the settings in
    /// force and sets `error`; false then, and false while busy or without
    /// the password (`error` stays empty: the log says it). `why`, when
    /// given, says in a few words why nothing was loaded, whatever the cause.
    bool LoadProfileSettings(const juce::File& file, bool opened, juce::String& error,
                             Password password = Password::Ask, juce::String* why = nullptr);
    /// LoadProfileSettings with a failure shown to the user.
    void LoadProfileSettings(const juce::File& file, bool opened, Password password = Password::Ask);
    /// Runs `change` of the settings record between two turns of the
    /// engine's loop, which reads the record on its own thread; at once when
    /// no loop runs. False when the loop did not take it within its wait;
    /// the change is then taken back and never made.
    static bool ChangeSettings(const std::function<void()>& change);
    /// The settings dialog's OK: closes the loaded program, makes `edited`
    /// the settings in force, saves them and applies them to the machine and
    /// the window (ApplyReplacedSettings). When the engine does not take them
    /// nothing is changed or saved, the user is told, and false is returned.
    bool AcceptSettings(const SettingsData& edited);
    /// Everything that follows a replaced settings record (`before` is the
    /// old one): the saved controller opened again (after the dialog only
    /// when the connection changed or the machine is not busy, so an OK
    /// never cuts a run that goes on), the kinematics replaced when it
    /// changed and given its parameters, the interpreter's files and options
    /// loaded again (after the dialog only its search paths and run options:
    /// the machine's tool, coordinate system, offsets and modes stay), the
    /// controller's buffer awaited (500 ms at most), and the
    /// window's part: the 3D scene, view rotation and scale, refresh timers,
    /// theme, title and layout.
    void ApplyReplacedSettings(const SettingsData& before, bool fromDialog);

private:
    Command& command;
};
