#pragma once
// The motion subsystem's program-wide objects. Set and cleared only by the
// start-up and shut-down sequences (the application's and the headless one);
// everyone else reads them and answers neutrally while they are null.
class MotionEngine;

/// The motion engine: created after the controller-state object, deleted
/// before it. The engine is also MotionCtrlInstance for the controller link.
extern MotionEngine* MotionEngineInstance;
