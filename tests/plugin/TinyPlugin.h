#pragma once
// What the tiny plug-in offers its loader besides its registry entry.
#include "motion/engine/MotionInterp.h"
#include "motion/planner/PlannerRecordSource.h"

extern "C" {
/// A planner on `source` that drives the motor-space planner step by step.
MotionInterp* tiny_CreatePlanner(PlannerRecordSource* source);
/// How many of the planner's steps went through each member it calls:
/// Init, CheckCtrl, the planner step; then the steps after which the planner
/// stood on a record (its record, region and path speed read from its members) and
/// those after which its output callback was the engine's; written to
/// `counts[5]`.
void tiny_PlannerCounts(MotionInterp* planner, long* counts);
}
