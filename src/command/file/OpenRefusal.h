#pragma once
// Why a file named to be opened (from the window, the command pipe or a
// second start of the program) cannot be, in the same words wherever it was
// named, and the line that says so: "Not opened: <path> (<who named it>):
// <why>." Nothing is opened or read here beyond a look and a trial open.
//
// Threads: any.
#include <juce_core/juce_core.h>

namespace OpenRefusal
{
    /// Why `file` cannot be opened to be read; empty when it can. "there is
    /// no such file", "it is a folder, not a file", "it is a FIFO, not a
    /// regular file" (a device, a socket), "its name is too long ...", "its
    /// path holds a loop of symbolic links", "it may not be read: ...".
    /// `exists` (when given) tells whether something stands at that name.
    juce::String WhyNot(const juce::File& file, bool* exists = nullptr);
    /// "Not opened: <path> (<origin>): <why>." (without the parentheses when
    /// `origin` is empty); a path of more than a few hundred characters is
    /// shown by its ends and its length.
    juce::String Text(const juce::String& path, const juce::String& origin, const juce::String& why);
    /// The path as a message shows it: whole, or its ends and its length.
    juce::String Shown(const juce::String& path);
}
