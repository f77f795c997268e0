#pragma once
// The profile's kinematics script ("Kinematics.txt"): one program-wide script
// context with the Utils and Math groups, loaded and run once at start-up
// (and when the profile is reloaded). Its global functions "Forward" and
// "Inverse" take two axis objects and answer true when they computed.
//
// Threads: loaded on the message thread at start-up; calls come from the
// thread that runs the interpreter asking for them, one at a time.

#include "interpreter/InterpreterInstances.h"
#include <cwchar>

class ScriptContext;
struct AxisVec;

/// Makes KinematicsScriptInstance (once; Utils and Math only).
ScriptContext& MakeKinematicsScript();
/// Deletes it (at the main window's end).
void DeleteKinematicsScript();

/// Start-up use: Reset; the file's text as source; when it has lines,
/// FinishSource and Run. When either fails the context is reset again and
/// "ERROR: Kinematics failed to initialize" is logged, then the reason. True
/// when the script ran; a missing or empty file runs nothing and logs nothing.
bool LoadKinematicsScript(ScriptContext& context, const wchar_t* path);

/// The script kinematics hooks: "Forward" / "Inverse" of the kinematics
/// script with two axis objects over `first` and `second`. 0 when it returned
/// true; 1 otherwise, also when `enabled` (the run option scriptKinematics) is
/// off, there is no context, its script did not run, or the call failed.
int ScriptKinematicsCall(bool enabled, const char* function, AxisVec& first, AxisVec& second);
