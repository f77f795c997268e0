#pragma once
// What the tiny plug-in offers its loader besides its registry entry.
#include "motion/engine/MotionInterp.h"
#include "motion/planner/PlannerRecordSource.h"

extern "C" {
/// A planner on `source` that drives the motor-space planner step by step.
MotionInterp* tiny_CreatePlanner(PlannerRecordSource* source);
/// How many of the planner's steps went through each member it calls:
/// Init, CheckCtrl, the planner step; written to `counts[3]`.
void tiny_PlannerCounts(MotionInterp* planner, long* counts);
}
