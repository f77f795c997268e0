#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include "DisplayReader.h"

namespace
{
Bool TakeNothing(::Display*, XEvent*, XPointer)
{
    return False;
}
}

void ReadTheWindowsDisplayConnection()
{
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr) return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Reads what the socket holds into the queue and takes none of it.
    XEvent event;
    XCheckIfEvent(display, &event, TakeNothing, nullptr);
}
