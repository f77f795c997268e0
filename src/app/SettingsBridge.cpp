/*
 * Implements three interfaces as thin adapters over the program's global objects and makes them
 * reachable through global pointers. The adapters look the command, controller and motion objects
 * up on each call and fall back to zero, false or doing nothing when one is null, so they may be
 * published before those exist. The one piece of state held here is the scan listener, set between
 * Discovery's Start and Stop.
 */
#include "app/SettingsBridge.h"
#include "command/controller/ControllerConnect.h"
#include "command/controller/ControllerHandlers.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "command/scripts/DefaultScripts.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerList.h"
#include "controller/ControllerSettings.h"
#include "controller/ControllerState.h"
#include "gui/UIStateManager.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "settings/SettingsInstances.h"

namespace SettingsBridge
{
namespace
{
struct Bindings final : CommandBindingTable
{
    int GetItemCount() const override { return CommandInstance != nullptr ? CommandInstance->GetCount() : 0; }
    // On false `out` is left as it was, so the caller must not read it then.
    bool GetItem(int id, CommandBindingInfo& out) const override
    {
        const CommandItem* item = CommandInstance != nullptr ? CommandInstance->GetItem(id) : nullptr;
        if (item == nullptr) return false;
        out.path = item->path;
        out.text = item->displayText;
        out.key = item->keyCode;
        out.mdi = item->mdiText;
        out.pin = item->inputPin;
        return true;
    }
    // Changes the item's fields and nothing else; the shortcut list and the input map follow once
    // BindingsChanged is called, so several bindings can be set before one rebuild.
    void SetBinding(int id, int64_t key, const juce::String& mdi, int pin, const juce::String& shortcutText) override
    {
        CommandItem* item = CommandInstance != nullptr ? CommandInstance->GetItem(id) : nullptr;
        if (item == nullptr) return;
        item->keyCode = key;
        item->mdiText = mdi;
        item->inputPin = pin;
        item->shortcutText = shortcutText;
    }
    void BindingsChanged() override
    {
        if (CommandInstance != nullptr) CommandInstance->RebuildShortcutList();
        if (MotionEngineInstance != nullptr) MotionEngineInstance->ReloadInputMap();
        UIStateManagerInstance.RequestRebuild();
    }
};

// The controller list's entries as the scan list shows them.
struct Discovery final : ControllerDiscovery, private ControllerList::Listener
{
    // Not owned; null outside Start and Stop, which is why a change is passed on only after a
    // check.
    ControllerDiscovery::Listener* listener = nullptr;
    void ControllerListChange() override
    {
        if (listener != nullptr) listener->ControllerListChanged();
    }
    void Start(bool usb, bool network, ControllerDiscovery::Listener* l) override
    {
        // Set before the list starts, so a change reported during the start already finds its
        // listener.
        listener = l;
        if (ControllerListInstance != nullptr) ControllerListInstance->Start(usb, network, this);
    }
    void Stop() override
    {
        // The list stops before the listener is cleared, so a change reported while stopping still
        // gets through.
        if (ControllerListInstance != nullptr) ControllerListInstance->Stop();
        listener = nullptr;
    }
    int GetCount() const override { return ControllerListInstance != nullptr ? ControllerListInstance->GetCount() : 0; }
    bool GetEntry(int index, DiscoveredController& out) const override
    {
        const ::ControllerListEntry* e = ControllerListInstance != nullptr ? ControllerListInstance->GetEntry(index) : nullptr;
        if (e == nullptr) return false;
        out.connectionType = e->connectionType;
        out.devicePath = juce::String(e->identity);
        out.ip = e->ipAddress;
        out.mask = e->netMask;
        out.port = (int) e->port;
        out.mac = e->mac;
        out.dhcp = e->dhcp != 0;
        out.model = (uint16_t) e->modelCode;
        // The serial is carried unsigned here and cast back to int32_t for the list and the state:
        // -1 becomes 4294967295 and returns as -1.
        out.serial = (uint32_t) e->serial;
        out.firmware = e->version;
        return true;
    }
    juce::String GetEntryText(const DiscoveredController& e) const override
    {
        return juce::String(ControllerList::GetEntryText(ControllerList::DeviceCode(e.connectionType, e.model),
                                                         (int32_t) e.serial, e.ip));
    }
    // A connection attempt under way counts as connected, even while the controller state itself
    // still says no.
    bool IsConnected() const override
    {
        return (ControllerStateInstance != nullptr && ControllerStateInstance->IsConnected())
            || (ControllerConnectInstance != nullptr && ControllerConnectInstance->IsConnecting());
    }
    bool IsMachineBusy() const override { return Command::IsMachineBusy(); }
    // Connecting is stopped before the state closes, so no attempt is left running on after the
    // close.
    void CloseController() override
    {
        // The scan list searches the network itself meanwhile.
        if (ControllerConnectInstance != nullptr) ControllerConnectInstance->Stop();
        if (ControllerStateInstance != nullptr) ControllerStateInstance->Close();
    }
    // Device code, serial, address and port must all equal the saved ones to take the saved route;
    // the same device on another port, say, is opened directly through the controller state.
    void OpenController(int type, int model, uint32_t serial, uint32_t ip, int port) override
    {
        const ControllerSettings& saved = ControllerSettings::Current();
        const bool isSaved = ControllerConnectInstance != nullptr
                          && saved.connectionPrimaryDevice == ControllerList::DeviceCode(type, model)
                          && saved.connectionPrimarySerial == (int32_t) serial
                          && saved.connectionPrimaryIP == (int32_t) ip && saved.connectionPrimaryPort == port;
        // The dialog's OK may have started the search for it already: that
        // one goes on, rather than being given up (its thread waited for)
        // and started again.
        if (isSaved)
        {
            // The pointer needs no check here, as isSaved is false without a ControllerConnect
            // object.
            if (!ControllerConnectInstance->IsConnecting()) ControllerHandlers::OpenSaved();
        }
        else if (ControllerStateInstance != nullptr)
            ControllerStateInstance->Open(type, model, (int32_t) serial, ControllerState::IpText(ip), port, 0);
    }
};

struct Scripts final : ScriptFileSource
{
    std::string DefaultCommandScript(int commandId) const override { return DefaultScripts::TextOf(commandId); }
    // A null text becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    std::string DefaultMCodeScript(int n) const override
    {
        const char* text = Command::DefaultMCodeScript(n);
        return text != nullptr ? std::string(text) : std::string();
    }
    void Open(const juce::String& url) override { juce::URL(url).launchInDefaultBrowser(); }
};

// Static objects, so the published pointers own nothing and are never deleted through.
Bindings bindings;
Discovery discovery;
Scripts scripts;
}

// Stores addresses only and calls into no subsystem, so a repeated call changes nothing.
void Publish()
{
    CommandBindingTableInstance = &bindings;
    ControllerDiscoveryInstance = &discovery;
    ScriptFileSourceInstance = &scripts;
}

// Clears the pointers in reverse order; the adapters themselves stay alive, so Publish can be
// called again.
void Withdraw()
{
    ScriptFileSourceInstance = nullptr;
    ControllerDiscoveryInstance = nullptr;
    CommandBindingTableInstance = nullptr;
}
}
