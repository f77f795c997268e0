#pragma once
// What a frame needs from the machine side and from the settings record:
// positions, origins, the current tool, the executing line and the display
// switches. The view takes it on the message thread (where the settings
// apply reloads the tool table and origins, and the View commands flip the
// switches) and hands a copy to the renderer under a lock; the render thread
// never reads the interpreter, the controller state or these settings itself.
#include "core/AxisVec.h"
#include <cstdint>

struct SceneInputs
{
    /// The settings record's part a frame draws with.
    struct Display
    {
        int followPosition = 0;
        int grid = 0, limits = 0, axesLines = 0, extents = 0, axesCenter = 0, objects = 0;
        int toolpathHistory = 0, hover = 0, completed = 0, depthTest = 0, multisample = 0;
        int axisLink = 0;
        /// Mask of the gauges, shown while positive.
        int gauges = 0;
        int axisEnabled[9] = {};
        double axisOrigin[9] = {};
        int axisOrder[9] = {};
        double motorLimitNeg[9] = {}, motorLimitPos[9] = {};
        uint32_t back = 0, wire = 0, wireSkin = 0, gaugeColour = 0;

        /// The values in the settings record now. Message thread.
        static Display FromSettings();
        /// Any axis of group g (XYZ, ABC, UVW) is enabled.
        bool GroupEnabled(int g) const
        {
            return axisEnabled[3 * g] != 0 || axisEnabled[3 * g + 1] != 0 || axisEnabled[3 * g + 2] != 0;
        }
    };

    /// Machine side unset, display as the settings record has it. Message thread.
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
    Display display;

    /// Reads the program-wide objects that exist; the rest keep the values above.
    /// Message thread.
    static SceneInputs Take();
};
