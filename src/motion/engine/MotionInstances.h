#pragma once
// The motion subsystem's program-wide objects. Set and cleared only by the
// start-up and shut-down sequences (the application's and the headless one);
// everyone else reads them and answers neutrally while they are null.
class MotionEngine;
class MotionEngineHost;

/// The motion engine: created after the controller-state object, deleted
/// before it. The engine is also MotionCtrlInstance for the controller link.
extern MotionEngine* MotionEngineInstance;

/// What the engine asks of the layers above it (alerts, command refresh,
/// command scripts); null while none is installed: alerts then go to the log
/// and close at once.
extern MotionEngineHost* MotionEngineHostInstance;
