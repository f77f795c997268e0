/*
 * Converts a machine position in order of preference: a false result from the engine's
 * MachineToWork leads to the global interpreter's lookup, a null interpreter to the unchanged
 * input.
 */
#include "motion/engine/WorkReadout.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"

AxisVec WorkReadout::FromMachine(const AxisVec& machine)
{
    AxisVec work;
    if (MotionEngineInstance != nullptr && MotionEngineInstance->MachineToWork(machine, work)) return work;
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr) return machine;
    in->lookup.MachineToWork(machine, work, true);
    return work;
}
