#pragma once
// The headless machine of vtrun with the recording controller, for threaded
// engine tests: real engine thread, real interpreter, the test tools'
// recording controller. Alerts and completions are counted; a per-cycle hook
// lets a test act when the virtual clock reaches a cycle.
#include <atomic>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <juce_core/juce_core.h>
#include "HeadlessMachine.h"
#include "ProgramText.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "fakes/RecordingController.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"
#include "core/SettingsData.h"

/// The settings record as it was, put back when this goes. The engine and the
/// simulator read the record on their own threads, so a fixture declares this
/// before its EngineTestMachine: it is then put back once those threads have
/// stopped, never under their feet.
struct SavedSettings
{
    SettingsData saved = SettingsDataInstance;
    ~SavedSettings() { SettingsDataInstance = saved; SettingsHandOut::HandOut(); }
};

class EngineTestMachine : public MotionEngineHost
{
public:
    static std::atomic<int> completions;
    static void OnCompleted() { ++completions; }
    static void OnRefused() { ++refusals; }
    static std::atomic<int> refusals;

    EngineTestMachine()
    {
        completions = 0;
        refusals = 0;
        MotionEngineHostInstance = this;
        started = machine.Start(nullptr);
    }

    ~EngineTestMachine() override
    {
        machine.Stop();
        MotionEngineHostInstance = nullptr;
        dir.deleteRecursively();
    }

    /// Opens a new recording controller writing into `dir` (files named after `tag`).
    RecordingController* OpenRecorder(const std::string& tag = "run")
    {
        auto rec = std::make_unique<RecordingController>(*ControllerStateInstance, Path(tag + ".csv"), Path(tag + ".calls"));
        rec->SetSlotInfo([](int slot) {
            RecordingController::SlotInfo info;
            info.line = MotionEngineInstance->GetBuffer().GetLineOfIndex(slot);
            return info;
        });
        rec->SetCycleHook([this](int64_t c) {
            cycle = c;
            std::function<void(int64_t)> h;
            {
                std::lock_guard<std::mutex> g(hookLock);
                h = hook;
            }
            if (h) h(c);
        });
        RecordingController* raw = rec.get();
        machine.Open(std::move(rec));
        return raw;
    }

    void OpenController(std::unique_ptr<ControllerBase> c) { machine.Open(std::move(c)); }

    void SetHook(std::function<void(int64_t)> h)
    {
        std::lock_guard<std::mutex> g(hookLock);
        hook = std::move(h);
    }

    void Load(const std::string& program) { LoadProgramText(program); }

    static bool WaitFor(const std::function<bool()>& pred, int ms = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred())
        {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool WaitCompleted(int count = 1) { return WaitFor([&] { return completions >= count; }); }

    std::string Path(const std::string& name) const { return dir.getChildFile(name).getFullPathName().toStdString(); }
    std::string Read(const std::string& name) const { return dir.getChildFile(name).loadFileAsString().toStdString(); }

    std::vector<std::string> Alerts()
    {
        std::lock_guard<std::mutex> g(alertLock);
        return alerts;
    }

    /// No alert when `prefix` is null, else exactly one that begins with it.
    static ::testing::AssertionResult AlertsBeginWith(const std::vector<std::string>& shown, const char* prefix)
    {
        if (prefix == nullptr && shown.empty()) return ::testing::AssertionSuccess();
        if (prefix != nullptr && shown.size() == 1 && shown[0].rfind(prefix, 0) == 0) return ::testing::AssertionSuccess();
        ::testing::AssertionResult r = ::testing::AssertionFailure();
        r << (prefix != nullptr ? "expected one alert beginning with \"" + std::string(prefix) + "\"" : "expected no alert")
          << "; shown:";
        for (const std::string& a : shown) r << " \"" << a << "\"";
        return r;
    }

    // ---- MotionEngineHost
    void ShowAlert(bool, const juce::String&, const juce::String& text) override
    {
        {
            std::lock_guard<std::mutex> g(alertLock);
            alerts.push_back(text.toStdString());
        }
        if (MotionEngineInstance != nullptr) MotionEngineInstance->AlertClosed();
    }
    void RefreshCommands() override { ++refreshes; }
    juce::String GetCommandScript(int id) override
    {
        std::lock_guard<std::mutex> g(alertLock);
        return id == 228 ? startScript : juce::String();
    }
    void SetStartScript(const juce::String& text)
    {
        std::lock_guard<std::mutex> g(alertLock);
        startScript = text;
    }
    int GetCommandInputPin(int id) override { return id == boundCommand.load() ? boundInput.load() : 0; }
    std::atomic<int> boundCommand { 0 }, boundInput { 0 };

    bool started = false;
    std::atomic<int64_t> cycle { -1 };
    std::atomic<int> refreshes { 0 };
    juce::TemporaryFile tempDir;
    juce::File dir = [this] { juce::File d = tempDir.getFile(); d.createDirectory(); return d; }();

private:
    vtrun::HeadlessMachine machine;
    std::mutex hookLock, alertLock;
    std::function<void(int64_t)> hook;
    std::vector<std::string> alerts;
    juce::String startScript;
};

// Keeps the engine thread inside a queued task, between two turns, from
// construction until Release (or destruction): what a test does meanwhile
// happens where the loop cannot react, however the threads are scheduled.
class EngineHold
{
public:
    EngineHold()
    {
        // Shared, so a task that starts late never touches a dead hold.
        std::shared_ptr<State> st = state;
        MotionEngineInstance->RunOnEngineThread([st] {
            st->held = true;
            EngineTestMachine::WaitFor([st] { return st->released.load(); }, 30000);
        }, 0);
        ok = EngineTestMachine::WaitFor([st] { return st->held.load(); });
    }
    ~EngineHold() { Release(); }
    void Release() { state->released = true; }
    bool ok = false;

private:
    struct State
    {
        std::atomic<bool> held { false }, released { false };
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

inline std::atomic<int> EngineTestMachine::completions { 0 };
inline std::atomic<int> EngineTestMachine::refusals { 0 };
