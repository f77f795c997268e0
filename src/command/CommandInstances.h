#pragma once
// The command subsystem's program-wide object. As everywhere
// (core/CoreInstances.h): declared here, defined in this subsystem, set and
// cleared only by the application's start-up and shut-down sequence (src/app).
//
// Threads: set and cleared on the message thread.

class Command;

/// The program-wide command object; exists while the main window exists.
extern Command* CommandInstance;
