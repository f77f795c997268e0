#pragma once
// What the settings dialog reaches of the subsystems around it, through small
// interfaces declared here and published by the start-up sequence (src/app),
// which clears them at shut-down. While a pointer is null the dialog answers
// a documented default: no command table means no binding rows and no
// "Keys.txt" writing; no controller discovery means a scan list with no rows
// that opens and closes nothing.
//
// Threads: the pointers are set and cleared on the message thread while no
// settings dialog is open.
#include <juce_core/juce_core.h>
#include <cstdint>
#include <string>

/// One command's bindings as the command table holds them.
struct CommandBindingInfo
{
    juce::String path;   // menu path; "/" first = hidden, "@" first = a menu
    juce::String text;   // display text
    int64_t key = 0;     // key code in the low 32 bits, modifier flags (1 Shift, 2 Ctrl, 4 Alt) above
    juce::String mdi;    // MDI text; empty = none
    int pin = 0;         // input pin; 0 (or -1) = none
};

/// The command table as the settings dialog edits its key, MDI and pin
/// bindings. Message thread only.
class CommandBindingTable
{
public:
    virtual ~CommandBindingTable() = default;
    /// The number of command ids (ids are 0 .. count - 1).
    virtual int GetItemCount() const = 0;
    /// False when there is no command with this id.
    virtual bool GetItem(int id, CommandBindingInfo& out) const = 0;
    /// Replaces one command's bindings and the shortcut text shown in menus.
    virtual void SetBinding(int id, int64_t key, const juce::String& mdi, int pin,
                            const juce::String& shortcutText) = 0;
    /// After a rewrite of the bindings: the command table's shortcut list,
    /// the motion engine's input map and the user interface's input bindings
    /// are rebuilt, in this order.
    virtual void BindingsChanged() = 0;
};

/// One controller found by the discovery.
struct DiscoveredController
{
    int connectionType = 0;   // 0 simulation, 1 USB, 17 PoKeys USB, 4097 network, 4113 PoKeys network
    juce::String devicePath;
    uint32_t ip = 0;          // first octet in the lowest byte
    uint32_t mask = 0;
    int port = 0;
    uint64_t mac = 0;         // first byte in the lowest byte
    bool dhcp = false;
    uint16_t model = 0;
    uint32_t serial = 0;
    int firmware = 0;
};

/// The program-wide controller list with its discovery, and the controller
/// state's open and close, as the scan list uses them.
class ControllerDiscovery
{
public:
    /// Told that the list changed; may be called on any thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ControllerListChanged() = 0;
    };

    virtual ~ControllerDiscovery() = default;
    /// Clears the list, adds the simulation entry and starts the asked-for
    /// discoveries; `listener` is told of every change until Stop.
    virtual void Start(bool usb, bool network, Listener* listener) = 0;
    /// Stops the discoveries and drops the listener; no call to it after return.
    virtual void Stop() = 0;
    virtual int GetCount() const = 0;
    /// A copy of entry `index`, taken under the list's lock; false outside the list.
    virtual bool GetEntry(int index, DiscoveredController& out) const = 0;
    /// The row text: connection kind, model, serial and address.
    virtual juce::String GetEntryText(const DiscoveredController& entry) const = 0;
    /// Whether a controller is connected now, or the saved one is being
    /// connected (it is opened again as a connected one would be).
    virtual bool IsConnected() const = 0;
    /// Whether a program or motion is running on the connected controller.
    virtual bool IsMachineBusy() const = 0;
    /// Closes the controller, and gives up one still being connected.
    virtual void CloseController() = 0;
    /// Opens the controller; one on the network beside the window when it
    /// is the saved one, so the dialog's closing never waits for it.
    virtual void OpenController(int connectionType, int model, uint32_t serial, uint32_t ip, int port) = 0;
};

/// The built-in machine scripts the scripts page writes into a profile's
/// missing script files, and the desktop's opener for them. Message thread only.
class ScriptFileSource
{
public:
    virtual ~ScriptFileSource() = default;
    /// The built-in script (UTF-8) of command `commandId`; empty when none.
    virtual std::string DefaultCommandScript(int commandId) const = 0;
    /// The built-in script of M-code `n` (2..9); empty when none.
    virtual std::string DefaultMCodeScript(int n) const = 0;
    /// Opens `url` ("file:" + full path) with the desktop's file opener.
    virtual void Open(const juce::String& url) = 0;
};

/// The command table's bindings; null: the dialog has no binding rows.
extern CommandBindingTable* CommandBindingTableInstance;
/// The controller list; null: the scan list stays empty.
extern ControllerDiscovery* ControllerDiscoveryInstance;
/// The built-in scripts; null: a missing script file is created empty and
/// nothing is opened.
extern ScriptFileSource* ScriptFileSourceInstance;
