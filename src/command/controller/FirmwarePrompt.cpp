#include "command/controller/FirmwarePrompt.h"
#include "command/dispatch/CommandInstances.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <condition_variable>
#include <mutex>

using Translation::Tr;

struct FirmwarePrompt::Pending
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool ok = false;

    void Answer(bool yes)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (done) return;
            done = true;
            ok = yes;
        }
        answered.notify_all();
    }
};

FirmwarePrompt::FirmwarePrompt() : closed(std::make_shared<bool>(false)) {}

FirmwarePrompt::~FirmwarePrompt()
{
    *closed = true;
    // An update thread still waiting gets Cancel rather than an answer from
    // a user interface that is going away.
    if (auto pending = std::atomic_load(&current)) pending->Answer(false);
}

bool FirmwarePrompt::ConfirmFirmwareUpdate(const std::string& text)
{
    // Asked on the message thread the box could never be answered.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread()) return false;
    auto pending = std::make_shared<Pending>();
    std::atomic_store(&current, pending);
    const juce::String message = juce::String::fromUTF8(text.c_str());
    std::shared_ptr<bool> gone = closed;
    if (!juce::MessageManager::callAsync([pending, message, gone] {
            if (*gone) { pending->Answer(false); return; }
            // Made by the look and feel, as every message box: OK (Return) 1, Cancel (Escape) 0.
            juce::AlertWindow* box = juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow(
                Tr("Firmware"), message, Tr("OK"), Tr("Cancel"), {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr);
            box->enterModalState(true, juce::ModalCallbackFunction::create([pending](int result) {
                pending->Answer(result == 1);
            }), true);
        }))
        return false;
    std::unique_lock<std::mutex> lock(pending->mutex);
    pending->answered.wait_for(lock, std::chrono::milliseconds(answerLimitMs), [&] { return pending->done; });
    // A late click after giving up must not count: mark it answered as Cancel.
    if (!pending->done) { pending->done = true; pending->ok = false; }
    return pending->ok;
}

void FirmwarePrompt::FirmwareProgress(double fraction)
{
    std::shared_ptr<bool> gone = closed;
    juce::MessageManager::callAsync([fraction, gone] {
        if (!*gone && MainWindowControlInstance != nullptr) MainWindowControlInstance->SetProgress(fraction);
    });
}
