#pragma once
// The monospace font of the log and editor texts: Inconsolata as the system's
// fonts-inconsolata package installs it, read once; the framework's default
// monospace font when that file is missing or unreadable.
//
// Threads: message thread only.
#include <juce_graphics/juce_graphics.h>

namespace MonospaceFont
{
    juce::Font Get(float height);
    /// Where the font file is looked for.
    juce::File File();
}
