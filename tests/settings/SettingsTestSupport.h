#pragma once
// Shared pieces of the settings tests: a message-loop pump, a recording
// listener, a command table and a controller list the tests fill, and the
// application factory JUCE needs before it opens a display.
#include "settings/SettingsInstances.h"
#include "settings/widgets/MyBaseComp.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace settings_test
{
/// Lets posted messages (text changes, asynchronous clicks) arrive.
inline void Pump(int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

/// Every report a widget sends, as text: "int 5", "text 12", "radio 1 1 3".
struct Recorder : MyBaseComp::Listener
{
    std::vector<std::string> calls;
    MyBaseComp* lastSource = nullptr;
    void OnButtonClicked(MyBaseComp* s) override { Add(s, "button"); }
    void OnIntChanged(MyBaseComp* s, int v) override { Add(s, "int " + std::to_string(v)); }
    void OnDoubleChanged(MyBaseComp* s, double v) override { Add(s, "double " + juce::String(v).toStdString()); }
    void OnTextChanged(MyBaseComp* s, const juce::String& t) override { Add(s, "text " + t.toStdString()); }
    void OnRadioChanged(MyBaseComp* s, int i, bool on, int n) override
    {
        Add(s, "radio " + std::to_string(i) + " " + std::to_string(on ? 1 : 0) + " " + std::to_string(n));
    }
    void OnMACChanged(MyBaseComp* s, uint64_t v) override { Add(s, "mac " + std::to_string(v)); }
    void Add(MyBaseComp* s, const std::string& c)
    {
        lastSource = s;
        calls.push_back(c);
    }
};

/// A command table held in memory, as the command object would answer.
struct FakeCommandTable : CommandBindingTable
{
    std::map<int, CommandBindingInfo> items;
    std::map<int, juce::String> shortcuts;
    int rebuilds = 0;
    int count = 1203;

    int GetItemCount() const override { return count; }
    bool GetItem(int id, CommandBindingInfo& out) const override
    {
        auto it = items.find(id);
        if (it == items.end()) return false;
        out = it->second;
        return true;
    }
    void SetBinding(int id, int64_t key, const juce::String& mdi, int pin, const juce::String& shortcut) override
    {
        auto& i = items[id];
        i.key = key;
        i.mdi = mdi;
        i.pin = pin;
        shortcuts[id] = shortcut;
    }
    void BindingsChanged() override { ++rebuilds; }
    void Add(int id, const char* path, const char* text, int64_t key = 0, const char* mdi = "", int pin = 0)
    {
        CommandBindingInfo i;
        i.path = path;
        i.text = text;
        i.key = key;
        i.mdi = mdi;
        i.pin = pin;
        items[id] = i;
    }
};

/// A controller list whose entries the test sets; it records opens and closes.
struct FakeDiscovery : ControllerDiscovery
{
    mutable std::mutex lock;
    std::vector<DiscoveredController> entries;
    Listener* listener = nullptr;
    bool connected = false, busy = false, started = false;
    int closes = 0, opens = 0, stops = 0;
    uint32_t openedSerial = 0;
    mutable int countReads = 0;   ///< how often a list asked for the count

    void Start(bool, bool, Listener* l) override
    {
        std::lock_guard<std::mutex> g(lock);
        started = true;
        listener = l;
        entries.assign(1, DiscoveredController());  // the simulation entry
    }
    void Stop() override
    {
        std::lock_guard<std::mutex> g(lock);
        ++stops;
        listener = nullptr;
    }
    int GetCount() const override
    {
        std::lock_guard<std::mutex> g(lock);
        ++countReads;
        return (int) entries.size();
    }
    bool GetEntry(int i, DiscoveredController& out) const override
    {
        std::lock_guard<std::mutex> g(lock);
        if (i < 0 || i >= (int) entries.size()) return false;
        out = entries[(size_t) i];
        return true;
    }
    juce::String GetEntryText(const DiscoveredController& e) const override
    {
        return e.connectionType == 0 ? "Simulation" : "USB, Serial: " + juce::String(e.serial);
    }
    bool IsConnected() const override { return connected; }
    bool IsMachineBusy() const override { return busy; }
    void CloseController() override
    {
        ++closes;
        connected = false;
    }
    void OpenController(int, int, uint32_t serial, uint32_t, int) override
    {
        ++opens;
        openedSerial = serial;
        connected = true;
    }
};
}
