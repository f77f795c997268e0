#pragma once
// One command's editable bindings inside the open settings dialog: key, MDI
// text and input pin, with a flag for each that the shortcuts page sets when
// the value repeats another row's. Pin values: inputs 1..8 are 0x101..0x108;
// jog input n is 0x1000 + n, with S 0x2000 + n, with A1 0x4000 + n, with A2
// 0x8000 + n; -1 counts as 0.
#include <juce_core/juce_core.h>
#include <cstdint>

struct KeyBindingRow
{
    int id = 0;
    juce::String path;
    juce::String text;
    int depth = 0;      // leading "@": 2 top menu, 1 sub-menu, 0 command
    int segments = 1;   // "/" in the path + 1
    int64_t key = 0;
    bool keyDuplicate = false;
    juce::String mdi;
    bool mdiDuplicate = false;
    int pin = 0;
    bool pinDuplicate = false;
};
