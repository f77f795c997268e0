#pragma once
// Reads the window's display connection as another reader of it does (a
// round trip of a timer, a render thread's buffer swap): what arrived goes
// into the connection's queue and is handed on to no window.
void ReadTheWindowsDisplayConnection();
