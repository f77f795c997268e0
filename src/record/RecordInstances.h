#pragma once
// The program-wide object of the motion record layer. As everywhere
// (core/CoreInstances.h): declared here, defined in this subsystem, set and
// cleared only by the start-up and shut-down sequence; readers check for null.

class MotionCtrl;

/// The engine's control words while the engine exists; null before and after.
/// The controller link reaches it when its status read sees an emergency stop
/// or a controller signal.
extern MotionCtrl* MotionCtrlInstance;
