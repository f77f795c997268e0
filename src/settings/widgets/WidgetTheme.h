#pragma once
// The colours the widget family paints with, by role of the program's theme
// table (4 label text, 5 light line, 6 dark line, 7 and 8 the panel gradient,
// 13 text on a selected background), in the set the live setting
// "displayColorSet" selects.
//
// Threads: message thread (reads the live settings record).
#include <juce_graphics/juce_graphics.h>

namespace WidgetTheme
{
    /// The colour of `role` (0..16) in the current theme set; opaque black
    /// for a role outside the table.
    juce::Colour Role(int role);
    /// The label text colour as every caption uses it (role 4, alpha 0.9).
    juce::Colour LabelText();
}
