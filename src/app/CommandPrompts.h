#pragma once
// The windows the command object asks the user through: the coordinate
// dialog of the "To ..." commands and the pass count prompt of "Start Loop
// ...". Each answers through the command object when it closes, and does
// nothing then when the command object is gone.
//
// Threads: message thread only.
#include "core/AxisVec.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace CommandPrompts
{
/// Opens the coordinate dialog with the nine values `shown` (display units)
/// in a modal window titled "Vantrello " + `title`; its closing calls
/// CoordDialogHandlers::OnCoordDialogClosed(result, kind). False without a
/// main form.
bool ShowCoordDialog(const juce::String& title, const AxisVec& shown, int kind);
/// Shows the modal "Please enter number of loops!" prompt; its answer calls
/// CoordDialogHandlers::OnLoopCountChosen (the rounded count, 0 for Cancel or
/// Escape).
bool AskLoopCount();
/// The prompt's caption, for finding it on the desktop.
extern const char* const loopPromptTitle;
}
