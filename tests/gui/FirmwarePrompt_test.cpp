// The firmware update's question box and progress from the update thread's
// side: the thread blocks until the operator answers on the message thread,
// and gets Cancel when nobody can answer any more.
#include "command/dispatch/CommandInstances.h"
#include "command/controller/FirmwarePrompt.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <thread>

namespace
{
void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

juce::AlertWindow* WaitForBox()
{
    for (int i = 0; i < 500; ++i)
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0)))
            return box;
        Pump(10);
    }
    return nullptr;
}

// The question on its own thread, as the update asks it.
struct Asker
{
    FirmwarePrompt& prompt;
    std::atomic<int> answer { -1 };
    std::thread thread;
    explicit Asker(FirmwarePrompt& p) : prompt(p)
    {
        thread = std::thread([this] { answer = prompt.ConfirmFirmwareUpdate("Replace the firmware?") ? 1 : 0; });
    }
    int Join()
    {
        for (int i = 0; i < 500 && answer < 0; ++i) Pump(10);
        thread.join();
        return answer;
    }
};
}

TEST(FirmwarePrompt, TheUpdateThreadWaitsForTheOperatorsButton)
{
    for (int button : { 1, 0 })
    {
        FirmwarePrompt prompt;
        Asker asker(prompt);
        juce::AlertWindow* box = WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getName(), "Firmware");
        Pump(50);
        EXPECT_EQ(asker.answer.load(), -1) << "answered before the operator did";
        box->exitModalState(button);
        EXPECT_EQ(asker.Join(), button);
    }
}

TEST(FirmwarePrompt, NobodyLeftToAnswerMeansCancel)
{
    {
        // The answer limit passes.
        FirmwarePrompt prompt;
        prompt.answerLimitMs = 100;
        Asker asker(prompt);
        juce::AlertWindow* box = WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(asker.Join(), 0);
        box->exitModalState(1);  // a late OK changes nothing
        Pump(20);
        EXPECT_EQ(asker.answer.load(), 0);
    }
    {
        // The user interface shuts down while the question waits.
        auto prompt = std::make_unique<FirmwarePrompt>();
        Asker asker(*prompt);
        juce::AlertWindow* box = WaitForBox();
        ASSERT_NE(box, nullptr);
        prompt.reset();
        asker.thread.join();
        EXPECT_EQ(asker.answer.load(), 0);
        box->exitModalState(1);
        Pump(20);
    }
}

TEST(FirmwarePrompt, ProgressReachesTheMainWindowsBar)
{
    struct Window final : MainWindowControl
    {
        double progress = -1;
        void SetMainWindowVisible(bool) override {}
        void ExecuteMdi(const juce::String&) override {}
        void SetProgress(double fraction) override { progress = fraction; }
    } window;
    MainWindowControlInstance = &window;
    FirmwarePrompt prompt;
    std::thread([&] { prompt.FirmwareProgress(0.25); }).join();
    for (int i = 0; i < 100 && window.progress < 0; ++i) Pump(10);
    EXPECT_DOUBLE_EQ(window.progress, 0.25);
    MainWindowControlInstance = nullptr;
}
