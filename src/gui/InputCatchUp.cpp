// The display's own types are needed here; they clash with names the rest of
// the window's code uses, so this file includes nothing else of ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include "gui/InputCatchUp.h"
#include <memory>

namespace
{
// Often enough that a waiting stop key is late by a tick at most; the look
// itself is a lock and a counter.
constexpr int tickMs = 10;

struct CatchUp final : juce::Timer
{
    void timerCallback() override
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
        if (display == nullptr) return;
        int waiting = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            waiting = XEventsQueued(display, QueuedAlready);
        }
        // The loop's own handler for the connection takes everything queued,
        // as it does when the socket wakes it.
        if (waiting > 0) juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
    }
};

std::unique_ptr<CatchUp>& Instance()
{
    static std::unique_ptr<CatchUp> timer;
    return timer;
}
}

void InputCatchUp::Start()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& timer = Instance();
    if (timer == nullptr) timer = std::make_unique<CatchUp>();
    if (!timer->isTimerRunning()) timer->startTimer(tickMs);
}

void InputCatchUp::Stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    Instance().reset();
}
