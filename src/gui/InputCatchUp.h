#pragma once
// Hands on input the display connection has already read but the window has
// not yet seen. The window's event loop takes the display's events only when
// the connection's socket has bytes to read. Other readers of the same
// connection read events into its queue without handing them on: a round
// trip made by a timer of the window (an open menu follows the pointer that
// way), the 3D view's render thread swapping its buffers. A key press read
// that way waits in the queue until more bytes happen to arrive: with a menu
// four deep open while the machine moved, the emergency-stop key waited up to
// 0.8 s, once over 1.7 s. A short timer looks at the queue and hands on what
// waits there, so the key acts within a tick.
//
// Threads: message thread only.
namespace InputCatchUp
{
/// Starts looking (idempotent); nothing where no display is open.
void Start();
void Stop();
}
