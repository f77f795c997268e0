// The machine_* functions: the controller state for a host that loads the
// library. Each answers 0 (or does nothing) while no controller-state object
// exists. Any thread; they read the published snapshot and never wait on a
// controller exchange, except machine_Update, which polls.
#include "controller/ControllerExports.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"

VT_EXPORT void machine_Update()
{
    if (ControllerState* s = ControllerStateInstance) s->Update();
}

VT_EXPORT int machine_GetControllerType()
{
    ControllerState* s = ControllerStateInstance;
    return s != nullptr ? s->GetKind() : 0;
}

VT_EXPORT int machine_GetControllerSerial()
{
    ControllerState* s = ControllerStateInstance;
    return s != nullptr ? s->Snapshot().serial : 0;
}

VT_EXPORT int machine_GetControllerVersion()
{
    ControllerState* s = ControllerStateInstance;
    return s != nullptr ? s->Snapshot().firmwareVersion : 0;
}

VT_EXPORT int machine_IsControllerBufferAvailable()
{
    ControllerState* s = ControllerStateInstance;
    return s != nullptr && s->GetBufferAvail() > 0 ? 1 : 0;
}

VT_EXPORT int machine_IsControllerBufferEmpty()
{
    ControllerState* s = ControllerStateInstance;
    return s != nullptr && s->IsBufferEmpty() ? 1 : 0;
}
