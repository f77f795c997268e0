#include "command/controller/ControllerConnect.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerBase.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerSettings.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "core/TranslationTable.h"
#include <juce_events/juce_events.h>
#include <thread>

struct ControllerConnect::Job
{
    std::unique_ptr<ControllerBase> controller;   // the thread's until it has ended, then the message thread's
    std::string where;
    uint64_t opensAtStart = 0;
    std::atomic<bool> cancel { false };
    bool stopped = false;                          // message thread only
    bool found = false;                            // written by the thread before it posts its end
    std::thread thread;
};

ControllerConnect* ControllerConnectInstance = nullptr;

ControllerConnect::~ControllerConnect()
{
    Stop();
}

std::string ControllerConnect::Where() const
{
    std::lock_guard<std::mutex> lock(whereLock);
    return where;
}

std::string ControllerConnect::ConnectingText(const std::string& where)
{
    return Translation::Tr("Connecting to the controller %s ...").replace("%s", juce::String(where)).toStdString();
}

std::string ControllerConnect::NotFoundText(const std::string& where)
{
    return Translation::Tr("The controller %s does not answer: the program runs without a controller "
                           "until it is connected again (Reconnect in the Controller menu).")
        .replace("%s", juce::String(where))
        .toStdString();
}

std::string ControllerConnect::BusyText(const std::string& action, const std::string& where)
{
    return Translation::Tr("The controller cannot be %s: the controller %s is still being connected.")
        .replaceFirstOccurrenceOf("%s", Translation::Tr(juce::String(action)))
        .replaceFirstOccurrenceOf("%s", juce::String(where))
        .toStdString();
}

void ControllerConnect::Start(std::function<void()> opened)
{
    Stop();
    ControllerState* state = ControllerStateInstance;
    if (state == nullptr) return;
    const ControllerSettings& st = ControllerSettings::Current();
    const int32_t device = st.connectionPrimaryDevice;
    const int32_t type = device >> 16;
    if (type != ControllerState::Network)
    {
        // Nothing to wait for on the network (the simulator, a controller on
        // USB, which answers at once or is not there): opened at once.
        state->OpenSaved();
        if (state->IsConnected())
        {
            state->UpdateNow();
            // What the status line said of an earlier search is over now.
            if (complaintShown) AppServices::SetStatusText({});
            complaintShown = false;
        }
        if (opened) opened();
        return;
    }
    // The controller open until now goes first, as any open closes it: no
    // command runs on it while the new one is searched for, and the window
    // shows no controller meanwhile.
    state->Close();
    const std::string ip = ControllerState::IpText((uint32_t) st.connectionPrimaryIP);
    std::string why;
    std::unique_ptr<ControllerBase> controller = ControllerState::CreateController(
        *state, type, device & 0xffff, st.connectionPrimarySerial, ip, st.connectionPrimaryPort, why);
    if (controller == nullptr)
    {
        // What the factory refuses is said, as an open from the menu says it.
        if (!why.empty()) AppServices::LogAdd(why);
        if (opened) opened();
        return;
    }
    auto j = std::make_shared<Job>();
    j->controller = std::move(controller);
    j->where = "at " + ip + ":" + std::to_string(st.connectionPrimaryPort);
    j->opensAtStart = state->GetOpenCount();
    AppServices::SetStatusText(ConnectingText(j->where));
    complaintShown = true;
    job = j;
    Connecting(j->where);
    j->thread = std::thread([this, j, opened] {
        juce::Thread::setCurrentThreadName("ControllerConnect");
        j->found = j->controller->Prepare(j->cancel);
        juce::MessageManager::callAsync([this, j, opened] {
            if (j->stopped) return;
            // The search is over: its thread ends at once.
            if (j->thread.joinable()) j->thread.join();
            j->stopped = true;
            job.reset();
            Connecting({});
            ControllerState* s = ControllerStateInstance;
            // Someone opened or closed a controller meanwhile: that choice holds.
            if (s == nullptr || s->GetOpenCount() != j->opensAtStart) return;
            if (!j->found)
            {
                AppServices::LogAdd(NotFoundText(j->where));
                AppServices::SetStatusText(NotFoundText(j->where));
            }
            s->OpenWith(std::move(j->controller));
            complaintShown = !s->IsConnected();
            if (s->IsConnected())
            {
                s->UpdateNow();
                AppServices::SetStatusText(Translation::Tr("Connected to the controller %s.")
                                               .replace("%s", juce::String(j->where))
                                               .toStdString());
            }
            else if (j->found)
            {
                // It answered, but would not be opened (another model, its
                // configuration refused): say why, as a reconnect would.
                const std::string text = Translation::Tr("The controller %s answered but did not open: ")
                                             .replace("%s", juce::String(j->where))
                                             .toStdString()
                                         + s->GetOpenError();
                AppServices::LogAdd(text);
                AppServices::SetStatusText(text);
            }
            if (opened) opened();
        });
    });
}

void ControllerConnect::Stop()
{
    if (job == nullptr) return;
    job->cancel.store(true, std::memory_order_release);
    job->stopped = true;
    if (job->thread.joinable()) job->thread.join();
    job.reset();
    Connecting({});
}

void ControllerConnect::Connecting(const std::string& at)
{
    {
        std::lock_guard<std::mutex> lock(whereLock);
        where = at;
    }
    connecting.store(!at.empty(), std::memory_order_release);
}
