#pragma once
// What a frame needs from the machine side: positions, origins, the current
// tool and the executing line. The view's timer takes it on the message thread
// (where the settings apply reloads the tool table and origins) and hands a
// copy to the renderer under a lock; the render thread never reads the
// interpreter or the controller state itself.
#include "core/AxisVec.h"

struct SceneInputs
{
    SceneInputs();

    AxisVec machine;   // unset (NaN) without a controller
    AxisVec workOrigin;
    double workAngle = 0.0;
    AxisVec csOrigin;
    double csAngle = 0.0;
    int toolNumber = 0;
    double toolDiameter = 0.0;
    /// The program line (0-based) being executed while the machine is busy, else -1.
    int executingLine = -1;

    /// Reads the program-wide objects that exist; the rest keep the values above.
    /// Message thread.
    static SceneInputs Take();
    /// All nine values set.
    static bool AllSet(const AxisVec& v);
};
