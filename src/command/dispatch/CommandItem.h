#pragma once
// One numbered user action: its menu path and place in the menu tree, the
// texts the menus show, its state flags and its bindings. Items are owned by
// the command object's table, whose index equals the id.
//
// Threads: created, read and changed on the message thread; the command
// thread only reads `enabled` (without a lock) to decide whether to post.
#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>

struct CommandItem
{
    int id = 0;
    /// Id of the entry under which this command is grouped; 0 = none.
    int parentId = 0;
    /// Menu path: "@@" top menu, "@" sub-menu, "/" hidden entry.
    juce::String path;
    /// Leading "@" characters of the path: 2 top menu, 1 sub-menu, 0 otherwise.
    int depth = 0;
    /// Last segment of the translated path (hidden entries: the path without "/").
    juce::String displayText;
    /// Key text and MDI text shown beside the display text.
    juce::String shortcutText;
    /// Atomic because the command thread reads it without a lock.
    std::atomic<bool> enabled { false };
    bool ticked = false;
    /// Key press with modifier bits in the upper 32 bits; 0 = none.
    int64_t keyCode = 0;
    /// MDI line that runs this command; empty = none.
    juce::String mdiText;
    /// Controller input that fires the command; 0 = none.
    int inputPin = 0;

    bool IsHidden() const { return path.startsWithChar('/'); }
};

/// A key binding as the profile's key map keeps it, keyed by the full path.
struct KeyBinding
{
    int64_t keyCode = 0;
    juce::String mdiText;
    int inputPin = 0;
};
