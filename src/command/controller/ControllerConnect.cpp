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
    std::function<void(const std::atomic<bool>&)> first;   // run on the thread before the close
    std::function<void()> task;                    // a service request alone: no close, no open
    std::string where;
    int32_t type = 0, model = 0, serial = 0, port = 0;
    std::string ip;
    bool network = false;
    uint64_t opensAtStart = 0;
    std::atomic<bool> cancel { false };
    bool stopped = false;                          // message thread only
    // Written by the thread before it posts its end.
    bool found = false, opened = false;
    std::string why;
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

std::string ControllerConnect::StopWaitsText(const std::string& where)
{
    return Translation::Tr("The controller %s does not answer and has not confirmed the emergency stop: the machine "
                           "may still move. It is searched for again; the stop goes out to it as soon as it answers.")
        .replace("%s", juce::String(where))
        .toStdString();
}

std::string ControllerConnect::ConnectingReason(const std::string& where)
{
    return Translation::Tr("the controller %s is still being connected").replace("%s", juce::String(where)).toStdString();
}

std::string ControllerConnect::RefusalNow()
{
    const ControllerConnect* connect = ControllerConnectInstance;
    if (connect == nullptr || !connect->IsConnecting()) return {};
    return ConnectingReason(connect->Where());
}

std::string ControllerConnect::BusyText(const std::string& action, const std::string& where)
{
    return Translation::Tr("The controller cannot be %s: the controller %s is still being connected.")
        .replaceFirstOccurrenceOf("%s", Translation::Tr(juce::String(action)))
        .replaceFirstOccurrenceOf("%s", juce::String(where))
        .toStdString();
}

void ControllerConnect::Start(std::function<void()> opened, std::function<void(const std::atomic<bool>&)> first)
{
    Stop();
    stopWaitsSaid = false;
    searchingAgain.store(false, std::memory_order_release);
    ControllerState* state = ControllerStateInstance;
    if (state == nullptr) return;
    const ControllerSettings& st = ControllerSettings::Current();
    const int32_t device = st.connectionPrimaryDevice;
    auto j = std::make_shared<Job>();
    j->type = device >> 16;
    j->model = device & 0xffff;
    j->serial = st.connectionPrimarySerial;
    j->port = st.connectionPrimaryPort;
    j->ip = ControllerState::IpText((uint32_t) st.connectionPrimaryIP);
    j->network = j->type == ControllerState::Network;
    j->first = std::move(first);
    if (!j->network && !j->first)
    {
        // Nothing to wait for on the network (the simulator, a controller on
        // USB, which answers at once or is not there): opened at once. The
        // controller open until now gives way within one slice of its
        // exchange.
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
    if (j->network)
    {
        std::string why;
        j->controller = ControllerState::CreateController(*state, j->type, j->model, j->serial, j->ip, j->port, why);
        if (j->controller == nullptr && !j->first)
        {
            // What the factory refuses is said, as an open from the menu says it.
            state->Close();
            if (!why.empty()) AppServices::LogAdd(why);
            if (opened) opened();
            return;
        }
        j->where = "at " + j->ip + ":" + std::to_string(j->port);
    }
    else
        j->where = j->type == ControllerState::Usb ? "on USB" : "(simulation)";
    // A stop given from now on is meant for the controller being connected:
    // it counts once that controller has it.
    state->SetAwaited(true);
    if (!j->first)
    {
        // The controller open until now goes first, as any open closes it: no
        // command runs on it while the new one is searched for, and the window
        // shows no controller meanwhile. It gives way at once.
        state->Close();
        j->opensAtStart = state->GetOpenCount();
    }
    AppServices::SetStatusText(ConnectingText(j->where));
    complaintShown = true;
    Launch(j, std::move(opened));
}

void ControllerConnect::Search(const std::shared_ptr<Job>& last, std::function<void()> opened)
{
    ControllerState* state = ControllerStateInstance;
    auto j = std::make_shared<Job>();
    j->type = last->type;
    j->model = last->model;
    j->serial = last->serial;
    j->port = last->port;
    j->ip = last->ip;
    j->network = true;
    j->where = last->where;
    j->controller = ControllerState::CreateController(*state, j->type, j->model, j->serial, j->ip, j->port, j->why);
    j->opensAtStart = state->GetOpenCount();
    state->SetAwaited(true);
    searchingAgain.store(true, std::memory_order_release);
    Launch(j, std::move(opened));
}

bool ControllerConnect::Run(std::function<void()> task, std::function<void()> done)
{
    if (job != nullptr) return false;
    auto j = std::make_shared<Job>();
    j->task = std::move(task);
    Launch(j, std::move(done));
    return true;
}

void ControllerConnect::Launch(const std::shared_ptr<Job>& j, std::function<void()> opened)
{
    job = j;
    // A lone service request is no connection: the commands stay as they are.
    if (!j->task) Connecting(true, j->where);
    j->thread = std::thread([this, j, opened] {
        juce::Thread::setCurrentThreadName("ControllerConnect");
        ControllerState* s = ControllerStateInstance;
        if (j->task)
            j->task();
        else if (s != nullptr)
        {
            if (j->first)
            {
                j->first(j->cancel);
                s->Close();
                j->opensAtStart = s->GetOpenCount();
                if (j->network && j->controller == nullptr)
                    j->controller = ControllerState::CreateController(*s, j->type, j->model, j->serial, j->ip, j->port,
                                                                      j->why);
            }
            if (j->network && j->controller != nullptr)
                j->found = !j->cancel.load(std::memory_order_acquire) && j->controller->Prepare(j->cancel);
            else if (!j->network)
                j->controller = ControllerState::CreateController(*s, j->type, j->model, j->serial, j->ip, j->port,
                                                                  j->why);
            // The open runs here too: a controller that answered the search
            // and then stops answering holds this thread, never the window.
            // Someone who opened or closed a controller meanwhile wins.
            if (!j->cancel.load(std::memory_order_acquire) && j->controller != nullptr)
            {
                j->opened = s->OpenWithIf(std::move(j->controller), j->opensAtStart);
                if (j->opened && s->IsConnected()) s->UpdateNow();
            }
        }
        juce::MessageManager::callAsync([this, j, opened] { Finish(j, opened); });
    });
}

void ControllerConnect::Finish(const std::shared_ptr<Job>& j, const std::function<void()>& opened)
{
    if (j->stopped) return;
    // The work is over: its thread ends at once.
    if (j->thread.joinable()) j->thread.join();
    j->stopped = true;
    job.reset();
    ControllerState* s = ControllerStateInstance;
    // The controller it found nothing for is still the one the settings
    // name, unless another was opened or closed meanwhile.
    if (!j->task && s != nullptr && j->network && !j->found && j->why.empty() && !s->IsConnected()
        && (j->opened || s->GetOpenCount() == j->opensAtStart) && s->EStopAskedByProgram() && s->IsEStopWaiting())
    {
        // An emergency stop given meanwhile has reached no controller, and
        // the one it is meant for may still move: it is searched for again
        // (the stop never counts as engaged meanwhile), and gets the stop as
        // it opens, as soon as it answers.
        const std::string text = StopWaitsText(j->where);
        // Said once in the log however many searches it takes.
        if (!stopWaitsSaid) AppServices::LogAdd(text);
        stopWaitsSaid = true;
        AppServices::SetStatusText(text);
        complaintShown = true;
        Search(j, opened);
        return;
    }
    Connecting(false, {});
    if (j->task || s == nullptr)
    {
        if (opened) opened();
        return;
    }
    // Someone opened or closed a controller meanwhile: that choice holds.
    if (!j->opened)
    {
        if (!j->why.empty()) AppServices::LogAdd(j->why);
        if (s->GetOpenCount() != j->opensAtStart) return;
    }
    if (j->network && !j->found && j->why.empty())
    {
        AppServices::LogAdd(NotFoundText(j->where));
        AppServices::SetStatusText(NotFoundText(j->where));
    }
    complaintShown = !s->IsConnected();
    if (s->IsConnected())
    {
        AppServices::SetStatusText(
            Translation::Tr("Connected to the controller %s.").replace("%s", juce::String(j->where)).toStdString());
    }
    else if (!j->network)
    {
        // The simulator or a controller on USB: said as an open from the
        // menu says it.
        AppServices::SetStatusText(s->GetOpenError());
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
}

void ControllerConnect::Stop()
{
    if (job == nullptr) return;
    job->cancel.store(true, std::memory_order_release);
    job->stopped = true;
    // Every caller closes the controller next (another one is opened, the
    // settings' scan list takes over, the program ends): closed now, an open
    // or a service request in progress gives way, so the join below waits
    // for one slice of an exchange, not for a controller that does not answer.
    if (ControllerStateInstance != nullptr) ControllerStateInstance->Close();
    if (job->thread.joinable()) job->thread.join();
    job.reset();
    Connecting(false, {});
}

void ControllerConnect::Connecting(bool on, const std::string& at)
{
    if (!on)
    {
        searchingAgain.store(false, std::memory_order_release);
        if (ControllerStateInstance != nullptr) ControllerStateInstance->SetAwaited(false);
    }
    {
        std::lock_guard<std::mutex> lock(whereLock);
        where = at;
    }
    connecting.store(on, std::memory_order_release);
}
