// vtrun run FILE [--profile DIR] [--controller sim|record|udp=IP:PORT] [--points FILE]
//                [--calls FILE] [--events LIST] [--interpolator v1|v2]
//
// Runs FILE on the headless machine: settings (defaults, or DIR's), the
// kinematics, the controller-state object, the motion engine and the
// interpreter are created in the application's start-up order, the chosen
// controller is opened, FILE is started as the start command starts a program,
// and the run is awaited. Prints "points=<n> cycles=<n> motion_s=<seconds> ok"
// (exit 0); a run that an estop or stop-hard event ended before the program's
// end prints "ended by <action>@<cycle>" in place of "ok" (exit 1); a failure
// "error: <the alert text>" (exit 1), also an emergency stop that the
// controller raised itself; usage errors exit 2.
//   --controller sim     the simulated controller, paced in real time (default)
//   --controller record  the test tools' recording controller: always room,
//                        a virtual clock of one cycle per point
//   --controller udp=IP:PORT  the maker's controller (or a stand-in for it) on
//                        the network; cycles counts the move points sent
//   --points FILE, --calls FILE  the points sent and the other requests, in
//                        the controller's cycles (the simulator's consumed
//                        ones, or the recording controller's virtual clock);
//                        not with a network controller
//   --events LIST  comma-separated <action>@<cycle>: pause, resume, stop-soft,
//                  stop-hard, estop, override-feed=<f>, override-traverse=<f>,
//                  jog-start=<axis><+|->, jog-stop, jog-step=<axis><+|-><distance>,
//                  spindle=<rev/min> (signed: negative counter-clockwise, 0 stops;
//                  as the operator's spindle command does),
//                  applied when the controller's clock reaches the cycle (a
//                  resume that comes while the pause is still being taken is
//                  applied once it is taken; a run held with no event left to
//                  resume it ends with an error after 3 s). Jog
//                  events may lie past the program's end: the run then goes on
//                  until they are done (the recording controller's clock stands
//                  still while nothing moves, so an idle machine goes straight
//                  to the next event); jogs run at the setting jogSpeed.
//   --interpolator v2  plan with the motor-space planner (MotionInterpKin)
//                      instead of the default one (v1)
#include <juce_core/juce_core.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "HeadlessMachine.h"
#include "VtRun.h"
#include "controller/ControllerInstances.h"
#include "core/Axis.h"
#include "controller/ControllerSim.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "fakes/RecordingController.h"
#include "fakes/SimTraceRecorder.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/EngExports.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"
#include "motion/engine/MotionInterpKin.h"
#include "record/MotionCtrl.h"

namespace vtrun
{
namespace
{
struct Event
{
    std::string action;
    double value = 0;
    int32_t jogBits = 0;   ///< jog word of a jog-start or jog-step
    long long cycle = 0;

    bool IsJog() const { return action.rfind("jog-", 0) == 0; }
};

/// "<axis><+|->" then, for a step, the distance: the jog word's two bits per
/// axis (2i negative, 2i + 1 positive, axes X..W).
bool ParseJog(const std::string& text, bool step, Event& e)
{
    if (text.size() < 2)
        return false;
    const int i = Axis::LetterToIndex(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
    if (i < 0 || (text[1] != '+' && text[1] != '-'))
        return false;
    e.jogBits = 1 << (2 * i + (text[1] == '+' ? 1 : 0));
    if (!step)
        return text.size() == 2;
    char* stop = nullptr;
    e.value = std::strtod(text.c_str() + 2, &stop);
    return text.size() > 2 && *stop == 0 && e.value > 0 && std::isfinite(e.value);
}

struct Options
{
    const char* file = nullptr;
    const char* profile = nullptr;
    bool record = false;
    std::string udpAddress;   ///< empty: not the network controller
    int udpPort = 0;
    bool motorSpace = false;
    std::string points, calls;
    std::vector<Event> events;
};

bool ParseEvents(const char* text, std::vector<Event>& out)
{
    std::string list(text);
    size_t start = 0;
    while (start <= list.size())
    {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        const size_t at = item.rfind('@');
        if (at == std::string::npos || at == 0)
            return false;
        Event e;
        std::string action = item.substr(0, at);
        char* stop = nullptr;
        e.cycle = std::strtoll(item.c_str() + at + 1, &stop, 10);
        if (*stop != 0 || e.cycle < 0 || at + 1 == item.size())
            return false;
        const size_t eq = action.find('=');
        if (eq != std::string::npos && (action.compare(0, eq, "jog-start") == 0 || action.compare(0, eq, "jog-step") == 0))
        {
            if (!ParseJog(action.substr(eq + 1), action.compare(0, eq, "jog-step") == 0, e))
                return false;
            action.resize(eq);
        }
        else if (eq != std::string::npos && action.compare(0, eq, "spindle") == 0)
        {
            e.value = std::strtod(action.c_str() + eq + 1, &stop);
            if (*stop != 0 || eq + 1 == action.size() || !std::isfinite(e.value))
                return false;
            action.resize(eq);
        }
        else if (eq != std::string::npos)
        {
            e.value = std::strtod(action.c_str() + eq + 1, &stop);
            if (*stop != 0 || eq + 1 == action.size() || !(e.value > 0))
                return false;
            action.resize(eq);
            if (action != "override-feed" && action != "override-traverse")
                return false;
        }
        else if (action != "pause" && action != "resume" && action != "stop-soft" && action != "stop-hard"
                 && action != "estop" && action != "jog-stop")
            return false;
        e.action = action;
        out.push_back(e);
        start = end + 1;
    }
    return !out.empty();
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 0; i < argc; ++i)
    {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--profile") == 0 && hasValue) o.profile = argv[++i];
        else if (std::strcmp(a, "--controller") == 0 && hasValue)
        {
            const char* c = argv[++i];
            if (std::strcmp(c, "record") == 0) o.record = true;
            else if (std::strncmp(c, "udp=", 4) == 0)
            {
                const std::string target(c + 4);
                const size_t colon = target.rfind(':');
                if (colon == std::string::npos || colon == 0) return false;
                o.udpAddress = target.substr(0, colon);
                o.udpPort = std::atoi(target.c_str() + colon + 1);
                if (o.udpPort <= 0 || o.udpPort > 65535) return false;
            }
            else if (std::strcmp(c, "sim") != 0) return false;
        }
        else if (std::strcmp(a, "--interpolator") == 0 && hasValue)
        {
            const char* v = argv[++i];
            if (std::strcmp(v, "v2") == 0) o.motorSpace = true;
            else if (std::strcmp(v, "v1") != 0) return false;
        }
        else if (std::strcmp(a, "--points") == 0 && hasValue) o.points = argv[++i];
        else if (std::strcmp(a, "--calls") == 0 && hasValue) o.calls = argv[++i];
        else if (std::strcmp(a, "--events") == 0 && hasValue) { if (!ParseEvents(argv[++i], o.events)) return false; }
        else if (a[0] == '-' || o.file != nullptr) return false;
        else o.file = a;
    }
    // The files come from the simulator's and the recording controller's
    // traces, and events run on their clocks; a network controller keeps its
    // own clock and no trace.
    if (!o.udpAddress.empty() && (!o.points.empty() || !o.calls.empty() || !o.events.empty()))
        return false;
    return o.file != nullptr;
}

// Applies the events whose cycle has come, through the functions the commands
// use. Called by the controller's clock (engine or simulator thread).
class EventPlayer
{
public:
    explicit EventPlayer(std::vector<Event> list) : events(std::move(list))
    {
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.cycle < b.cycle; });
    }

    void At(int64_t cycle)
    {
        std::lock_guard<std::mutex> g(lock);
        // A resume that came while the pause was still being taken (the
        // engine was busy handing over a dwell) is given once the hold
        // shows, as an operator presses Resume then.
        if (resumeWaiting) resumeWaiting = !eng_SetCtrlPauseEnd() && eng_GetCtrl() == MotionCmd::CtrlPauseBegin;
        while (next < events.size() && events[next].cycle <= cycle)
            Take(events[next++]);
    }

    /// Whether an event (or a resume waiting for its pause) is still to come.
    bool Pending()
    {
        std::lock_guard<std::mutex> g(lock);
        return resumeWaiting || next < events.size();
    }

    /// The first event that ends a run at once (estop, stop-hard) applied
    /// before `Freeze`, as "<action>@<cycle>"; empty when none.
    std::string Ended()
    {
        std::lock_guard<std::mutex> g(lock);
        return ended;
    }
    /// Marks the run's end: events applied later did not end it.
    void Freeze()
    {
        std::lock_guard<std::mutex> g(lock);
        frozen = true;
    }

    /// Whether a jog event is still to come.
    bool JogPending()
    {
        std::lock_guard<std::mutex> g(lock);
        for (size_t k = next; k < events.size(); ++k)
            if (events[k].IsJog()) return true;
        return false;
    }

    /// Applies the next event now, whatever its cycle.
    void ApplyNext()
    {
        std::lock_guard<std::mutex> g(lock);
        if (next < events.size())
            Take(events[next++]);
    }

private:
    void Take(const Event& e)
    {
        if (!frozen && ended.empty() && (e.action == "estop" || e.action == "stop-hard"))
            ended = e.action + "@" + std::to_string(e.cycle);
        Apply(e);
    }

    void Apply(const Event& e)
    {
        if (e.action == "pause") eng_SetCtrlPauseBegin();
        else if (e.action == "resume")
            resumeWaiting = !eng_SetCtrlPauseEnd() && eng_GetCtrl() == MotionCmd::CtrlPauseBegin;
        else if (e.action == "stop-soft") eng_SetCtrlStopSoftBegin();
        else if (e.action == "stop-hard") eng_SetCtrlStopHardBegin();
        else if (e.action == "estop") { if (ControllerStateInstance) ControllerStateInstance->EmergencyStop(true); }
        else if (e.action == "override-feed") MotionEngine::SetFeedOverride(e.value);
        else if (e.action == "override-traverse") MotionEngine::SetTraverseOverride(e.value);
        else if (MotionEngineInstance == nullptr) return;
        else if (e.action == "jog-start") MotionEngineInstance->Jog(e.jogBits, SettingsDataInstance.jogSpeed);
        else if (e.action == "jog-stop") MotionEngineInstance->Jog(0, 0.0);
        else if (e.action == "spindle")
        {
            auto* r = new MotionCmd::Data();
            r->type = MotionCmd::Spindle;
            r->line = -1;
            r->spindle.direction = e.value > 0 ? 1 : (e.value < 0 ? -1 : 0);
            r->spindle.rpm = std::fabs(e.value);
            r->spindle.flag = 1;
            MotionEngineInstance->PushImmediate(r);
        }
        else if (e.action == "jog-step")
        {
            // Each scripted step is a new press of the step key.
            MotionEngineInstance->ClearJogStepHold();
            MotionEngineInstance->JogStep(e.jogBits, e.value, SettingsDataInstance.jogSpeed);
        }
    }

    std::mutex lock;
    std::vector<Event> events;
    size_t next = 0;
    bool frozen = false;
    bool resumeWaiting = false;
    std::string ended;
};

// Alerts of a headless run: the first warning is the run's error; program
// messages are shown on standard error and closed at once.
class Host : public MotionEngineHost
{
public:
    void ShowAlert(bool information, const juce::String& title, const juce::String& text) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            if (information)
                std::fprintf(stderr, "%s%s\n", title.isNotEmpty() ? (title + ": ").toRawUTF8() : "", text.toRawUTF8());
            else if (error.isEmpty())
                error = text;
        }
        if (MotionEngineInstance != nullptr)
            MotionEngineInstance->AlertClosed();
    }
    void RefreshCommands() override {}
    juce::String GetCommandScript(int) override { return {}; }

    juce::String Error()
    {
        std::lock_guard<std::mutex> g(lock);
        return error;
    }

private:
    std::mutex lock;
    juce::String error;
};

std::atomic<bool> completed { false };
void OnCompleted() { completed = true; }

std::string Describe(int slot)
{
    MotionCmd::Data* r = MotionEngineInstance != nullptr ? MotionEngineInstance->GetBuffer().Peek(slot) : nullptr;
    if (r == nullptr)
        return {};
    std::string note = MotionCmd::Typ2Str(r->type).toStdString();
    if (r->type == MotionCmd::Comment)
        note += " subtype=" + std::to_string(r->comment.subtype);
    return note;
}

// Jogs scripted past the program's end. Bounded: a jog that never ends (a
// jog-start without its jog-stop) is cut off after a minute.
void PlayJogsAfterTheRun(EventPlayer& player, bool virtualClock)
{
    if (!player.JogPending())
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int idleMs = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        const bool idle = MotionEngineInstance->GetState() == MotionEngine::EngineIdle;
        const bool pending = player.JogPending();
        if (!pending && idle && idleMs >= 20)
            return;
        idleMs = idle ? idleMs + 1 : 0;
        if (pending && idle && virtualClock && idleMs >= 20)
        {
            player.ApplyNext();
            idleMs = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MotionEngineInstance->Jog(0, 0.0);
}

/// `ended`: the event that stopped the run before its end ("estop@120"), or
/// empty when the program ran to its end.
int Report(const juce::String& error, int64_t points, int64_t cycles, const std::string& ended = {})
{
    if (error.isNotEmpty())
    {
        std::printf("error: %s\n", error.replace("\n", "\\n").toRawUTF8());
        return 1;
    }
    std::printf("points=%lld cycles=%lld motion_s=%.3f %s\n", (long long) points, (long long) cycles,
                (double) cycles * SettingsDataInstance.cycleTime, ended.empty() ? "ok" : ("ended by " + ended).c_str());
    return ended.empty() ? 0 : 1;
}
}

int RunRun(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o))
    {
        std::fprintf(stderr, "usage: vtrun run FILE [--profile DIR] [--controller sim|record|udp=IP:PORT] [--points FILE] "
                             "[--calls FILE] [--events LIST] [--interpolator v1|v2]\n");
        return 2;
    }
    Host host;
    MotionEngineHostInstance = &host;
    // Outlives the machine, so the simulator's thread has ended before the
    // trace is closed.
    std::unique_ptr<SimTraceRecorder> simTrace;
    EventPlayer player(o.events);
    HeadlessMachine machine;
    if (!machine.Start(o.profile))
    {
        MotionEngineHostInstance = nullptr;
        return 1;
    }

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(o.file);
    const int bytes = Interpreter::ProgramStoreInstance->LoadFromPath(file.getFullPathName());
    if (bytes < 0 || (bytes == 0 && Interpreter::ProgramStoreInstance->GetLoadError().isNotEmpty()))
    {
        // The store goes with the machine: its message is taken first.
        const juce::String why = bytes < 0 ? juce::String("Unable to open file") : Interpreter::ProgramStoreInstance->GetLoadError();
        machine.Stop();
        MotionEngineHostInstance = nullptr;
        return Report(why, 0, 0);
    }
    Interpreter::ProgramStoreInstance->BuildIndex();

    RecordingController* recorder = nullptr;
    ControllerSim* sim = nullptr;
    std::unique_ptr<ControllerBase> controller;
    auto hook = [&player](int64_t cycle) { player.At(cycle); };
    // Read on the engine's thread only: the record may be freed afterwards.
    auto slotInfo = [](int slot) {
        RunTraceWriter::SlotInfo info;
        if (MotionEngineInstance != nullptr)
            info.line = MotionEngineInstance->GetBuffer().GetLineOfIndex(slot);
        info.note = Describe(slot);
        return info;
    };
    if (o.record)
    {
        auto rec = std::make_unique<RecordingController>(*ControllerStateInstance, o.points, o.calls);
        rec->SetSlotInfo(slotInfo);
        rec->SetCycleHook(hook);
        recorder = rec.get();
        controller = std::move(rec);
    }
    else if (!o.udpAddress.empty())
    {
        std::string why;
        controller = ControllerState::CreateController(*ControllerStateInstance, ControllerState::Network, 49, -1,
                                                       o.udpAddress, o.udpPort, why);
        if (controller == nullptr)
        {
            machine.Stop();
            MotionEngineHostInstance = nullptr;
            return Report(why, 0, 0);
        }
    }
    else
    {
        auto s = std::make_unique<ControllerSim>(*ControllerStateInstance);
        s->SetCycleHook(hook);
        if (!o.points.empty() || !o.calls.empty())
        {
            simTrace = std::make_unique<SimTraceRecorder>(o.points, o.calls, slotInfo);
            if (!simTrace->Open())
            {
                machine.Stop();
                MotionEngineHostInstance = nullptr;
                return Report("The trace files could not be created.", 0, 0);
            }
            s->SetObserver(simTrace.get());
        }
        sim = s.get();
        controller = std::move(s);
    }
    if (!machine.Open(std::move(controller)))
    {
        machine.Stop();
        MotionEngineHostInstance = nullptr;
        return 1;
    }

    // Owned here; the engine gives it back (and stops using it) before it goes.
    std::unique_ptr<MotionInterpKin> motorPlanner;
    if (o.motorSpace)
    {
        motorPlanner = std::make_unique<MotionInterpKin>();
        eng_RegisterInterpolator(motorPlanner.get());
    }

    completed = false;
    MotionEngineInstance->Start(OnCompleted, 0, 0, 1, {});
    // A run takes as long as its program; but an engine that has gone idle
    // without completing the run would leave us waiting for ever.
    // Nor does a hold that no event is left to resume.
    int idleMs = 0, heldMs = 0;
    while (!completed && idleMs < 3000)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        idleMs = MotionEngineInstance->GetState() == MotionEngine::EngineIdle ? idleMs + 1 : 0;
        heldMs = MotionCtrl::IsPaused(eng_GetCtrl()) && !player.Pending() ? heldMs + 1 : 0;
        if (heldMs == 3000)
        {
            host.ShowAlert(false, {}, "The run is held by a pause that no event resumes.");
            eng_SetCtrlStopHardBegin();
        }
    }
    player.Freeze();
    if (!completed && host.Error().isEmpty())
        host.ShowAlert(false, {}, "The run ended without completing.");
    if (host.Error().isEmpty())
        PlayJogsAfterTheRun(player, recorder != nullptr);

    const int64_t points = recorder != nullptr ? recorder->GetPoints() : MotionEngineInstance->GetPointCount();
    const int64_t cycles = recorder != nullptr ? recorder->GetCycle() : sim != nullptr ? sim->GetCycle() : points;
    juce::String error = host.Error();
    if (motorPlanner) eng_RegisterInterpolator(nullptr);
    machine.Stop();
    MotionEngineHostInstance = nullptr;
    if (simTrace != nullptr && !simTrace->Close() && error.isEmpty())
        error = "The trace files could not be written.";
    return Report(error, points, cycles, player.Ended());
}
}
