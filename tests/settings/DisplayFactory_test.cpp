// With an application factory set, JUCE installs its X error handlers when it
// opens the display, so a harmless X error cannot end the test program.
#include <juce_events/juce_events.h>

namespace
{
const bool factorySet = [] {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();
}
