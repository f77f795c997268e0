// Blend's vector and angle functions and its list of arc angles at which an
// in-plane axis reverses: the exported members plug-ins call, kept over the
// planner's maths.
#include "core/PlannerSettings.h"
#include "motion/planner/Blend.h"
#include "motion/planner/maths/BlendMaths.h"
#include "motion/planner/maths/Geometry.h"

namespace
{
constexpr int kTrivialKinematics = 1;
}

double Blend::DeltaAngle(double a1, double a2) { return PlannerMaths::DeltaAngle(a1, a2); }
double Blend::Sgn(double x) { return PlannerMaths::Sgn(x); }
double Blend::GetDistance(const double* p, const double* q) { return PlannerMaths::Distance3(p, q); }
void Blend::CalcNorm(const double* u, const double* v, double* n) { PlannerMaths::CalcNorm(u, v, n); }
void Blend::CalcRotation(const double* n, double (*R)[3]) { PlannerMaths::CalcRotation(n, R); }
void Blend::CalcInvRotation(double (*R)[3], double (*Rinv)[3]) { PlannerMaths::CalcInvRotation(R, Rinv); }
void Blend::Rotate(const double* v, double (*R)[3], double* out) { PlannerMaths::Rotate(v, R, out); }

bool Blend::CalcBacklashAngleArray(MotionCmd::Data*)
{
    if ((*settings).motionKinematicsId != kTrivialKinematics) return false;
    angleCount = PlannerMaths::TrivialReversalAngles(backlashAngles);
    return true;
}

double Blend::FindBacklashAngle(double angle, double dir)
{
    return PlannerMaths::NextReversalAngle(backlashAngles, angleCount, angle, dir);
}
