#include "KeyDelivery.h"
#include <juce_core/juce_core.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

struct KeyDelivery::Impl
{
    ::Display* display = nullptr;
    std::atomic<bool> running { true };
    mutable std::mutex lock;
    std::vector<double> presses;
    std::thread reader;

    void Read()
    {
        const int fd = ConnectionNumber(display);
        while (running.load())
        {
            pollfd p { fd, POLLIN, 0 };
            // Bounded, so that the end of the watch is seen.
            ::poll(&p, 1, 50);
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != KeyPress) continue;
                const std::lock_guard<std::mutex> g(lock);
                presses.push_back(juce::Time::getMillisecondCounterHiRes());
            }
        }
    }
};

KeyDelivery::KeyDelivery(unsigned long window) : impl(std::make_unique<Impl>())
{
    // The connection is this object's alone, read by one thread only.
    impl->display = XOpenDisplay(nullptr);
    if (impl->display == nullptr) return;
    // Other clients may listen for key presses on a window beside its owner.
    XSelectInput(impl->display, (Window) window, KeyPressMask);
    XSync(impl->display, False);
    impl->reader = std::thread([this] { impl->Read(); });
}

KeyDelivery::~KeyDelivery()
{
    impl->running.store(false);
    if (impl->reader.joinable()) impl->reader.join();
    if (impl->display != nullptr) XCloseDisplay(impl->display);
}

bool KeyDelivery::Watching() const
{
    return impl->display != nullptr;
}

double KeyDelivery::FirstPressSince(double since) const
{
    const std::lock_guard<std::mutex> g(impl->lock);
    for (const double at : impl->presses)
        if (at >= since) return at;
    return -1.0;
}
