#pragma once
// The exported kinematics functions (C names in the library's symbol table).
// Each works on the current kinematics and answers 0 without one. Forward and
// Inverse are safe on any thread: they hold the kinematics lock across the
// call, so the object cannot be replaced or re-parameterised under them.
#include <cwchar>

#define VT_KINEMATICS_EXPORT extern "C" __attribute__((visibility("default")))

/// Copies the current kinematics' name into `buffer` (260 wide characters,
/// zero-filled) and returns 260; 0 and nothing written for a null buffer or
/// without a current kinematics.
VT_KINEMATICS_EXPORT int kinematics_GetName(wchar_t* buffer);
/// The current kinematics' id; 0 without one.
VT_KINEMATICS_EXPORT int kinematics_GetIdx();
/// Nine joint values to nine axis values: 1 on success; 0 on failure, on a
/// non-finite result from finite joints, or without a current kinematics.
VT_KINEMATICS_EXPORT int kinematics_Forward(const double* joints, double* axes);
/// Nine axis values to nine joint values; results as kinematics_Forward.
VT_KINEMATICS_EXPORT int kinematics_Inverse(const double* axes, double* joints);
/// Passes the four arguments on unchanged; 0 without a current kinematics.
VT_KINEMATICS_EXPORT int kinematics_Limits(void* p1, void* p2, void* p3, void* p4);
