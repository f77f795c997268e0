#pragma once
// One button read from a toolbar's button file.
#include <juce_core/juce_core.h>

struct ToolbarButtonEntry
{
    /// The command id with the top bit set (a negative item id), or 0 for a
    /// separator line.
    int id = 0;
    /// The label the file gives the button; empty for the command's own.
    juce::String text;
};
