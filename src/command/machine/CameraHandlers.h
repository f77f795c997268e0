#pragma once
// The "Machine/Camera" offsets: where the camera sits relative to the tool,
// taken by marking a position, moving the camera over it and reading the
// difference, and the camera display's scale. Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <cmath>

class CameraHandlers
{
public:
    /// The rows of "Machine/Camera/..."; "Show" and "Set Offset" run nothing:
    /// the camera view has no window of its own, the entries stay in the menu.
    void AddHandlers(CommandHandlerTable& table);

    /// Remembers the machine position (all nine axes) as the camera mark.
    void Mark();
    /// Stores mark minus position (X, Y) and the position's Z into camera
    /// offset `k` (1 or 2); refused (with a warning) while the mark or the
    /// position is not known.
    void Read(int k);
    /// The camera display's scale from its slider: a slider of 100 gives 10.
    static void CalibrateScale();
    /// "Machine/Camera/Set Offset/Set Offset ...": its modal dialog.
    static void OffsetDialog();

private:
    /// NaN on every axis until the first Mark: a Read before it has nothing to measure from.
    double mark[9] = { NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN };
};
