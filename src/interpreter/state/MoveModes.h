#pragma once
// The modes a bare line of axis words moves by: the motion mode with the
// canned cycle's values, the distance modes, the feed mode and the feeds.
// A machine command's script (Home, a Measure, a Move) and an M code's script
// (a tool change that goes to its change place), which stands for the code,
// may rapid, probe or go absolute for their own moves; what follows them
// moves as it would have without them. The other modes (units, plane,
// offsets, the tool, spindle and coolant) are what such a script is there to
// change, and stay as it leaves them.
//
// Threads: the interpreter's.
#include "interpreter/state/CannedCycleState.h"
#include "interpreter/state/ModalState.h"

class InterpState;

/// Puts the modes a move goes by back into `st` as `modal` and `cycle` hold
/// them (taken when the script began).
void GiveBackMoveModes(InterpState& st, const ModalState& modal, const CannedCycleState& cycle);
