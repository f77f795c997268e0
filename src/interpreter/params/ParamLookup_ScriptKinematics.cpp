// The script kinematics hooks: they answer 1 unless the run option
// scriptKinematics is on and the profile's kinematics script ran and its
// function returned true.
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/script/KinematicsScript.h"

int ParamLookup::ScriptKinematicsForward(AxisVec& first, AxisVec& second) const
{
    return ScriptKinematicsCall(ctx.setup.scriptKinematics, "Forward", first, second);
}

int ParamLookup::ScriptKinematicsInverse(AxisVec& first, AxisVec& second) const
{
    return ScriptKinematicsCall(ctx.setup.scriptKinematics, "Inverse", first, second);
}
