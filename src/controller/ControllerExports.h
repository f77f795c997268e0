#pragma once
// The exported machine_* functions (C names, in the product library's dynamic
// symbol table). Each returns 0 while no controller-state object exists.
#ifndef VT_EXPORT
#define VT_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VT_EXPORT void machine_Update();
VT_EXPORT int machine_GetControllerType();
VT_EXPORT int machine_GetControllerSerial();
VT_EXPORT int machine_GetControllerVersion();
VT_EXPORT int machine_IsControllerBufferAvailable();
VT_EXPORT int machine_IsControllerBufferEmpty();
