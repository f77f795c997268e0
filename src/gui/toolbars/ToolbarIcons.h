#pragma once
// The vector icons of the built-in toolbar buttons, drawn by code in the
// framework's binary path format, y growing downwards as the button-face
// painter draws them (unflipped). Each is built once and kept for the
// program's life. Message thread.
#include <juce_core/juce_core.h>

namespace ToolbarIcons
{
/// The icon of a built-in button for `commandId`; null for an id that has
/// none (its button is a text button).
const juce::MemoryBlock* Get(int commandId);
}
