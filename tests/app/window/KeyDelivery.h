#pragma once
// When the display server hands a key press to a window, seen on a display
// connection of the test's own: a key the server hands on late (a display
// server short of processor time) is told apart from one the application
// takes late. The application's own connection cannot tell: it sees the key
// only when it reads it.
#include <memory>

class KeyDelivery
{
public:
    /// Watches key presses the server delivers to the X window `window`
    /// (a peer's native handle). Watching() is false where no connection of
    /// its own can be opened; the times are then unknown.
    explicit KeyDelivery(unsigned long window);
    ~KeyDelivery();
    KeyDelivery(const KeyDelivery&) = delete;
    KeyDelivery& operator=(const KeyDelivery&) = delete;

    bool Watching() const;
    /// The time (juce::Time::getMillisecondCounterHiRes) of the first key
    /// press delivered at or after `since`; negative while none was.
    double FirstPressSince(double since) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
