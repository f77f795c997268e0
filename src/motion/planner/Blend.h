#pragma once
// Corner blending: rounds the corner between two consecutive move records with
// a circular arc, so the planner can pass the corner without stopping while the
// path stays within `blendTolerance` of the programmed corner.
//
// Per axis group (XYZ, ABC, UVW) a corner is blended when its angle lies
// strictly between the join and the break angle and the group's tolerance is
// positive. The radius is the one whose arc passes the corner at exactly the
// tolerance, shrunk so the tangent points stay on the moves (three quarters of
// the incoming line, half of the outgoing one: the outgoing line still has its
// own next corner to share) and tightened to the smallest radius the full
// programmed speed allows. The arc is written into the two records: its first
// half becomes the exit part of the earlier record, its second half the entry
// part of the later one, and both main segments are shortened by the tangent
// length. A record is then travelled as entry part, main segment, exit part.
//
// A blend never leaves the tolerance band: every adjustment after the
// tolerance radius only makes the radius smaller, and a corner whose numbers
// are not finite (a tolerance that is not a number, directions that are
// parallel although the corner angle says otherwise) is not blended at all.
//
// At a corner with an arc on either side the XYZ group is rounded by a circle
// tangent to the line and to the arc's circle (or to both circles); the arcs
// are shortened by changing their angles. Groups 1 and 2 of such a corner are
// blended as between lines. When no such circle exists, or it would leave the
// tolerance band or the moves, the XYZ group of that corner stays sharp.
//
// Settings are read at each call from the record `settings` points at (motion
// tolerances, join and break angles, speed and acceleration limits, feed
// override, backlash values, kinematics id); the planner that holds the Blend
// points it at its own.
//
// Threads: only the motion-engine thread uses a Blend (from inside the
// planner's step); the object has no lock. The static helpers are pure and may
// be called from any thread.
//
// The class is exported: planner plug-ins read and write its members.
#include <cstdint>
#include "record/MotionCmdData.h"

struct PlannerSettings;

class __attribute__((visibility("default"))) Blend
{
public:
    int32_t angleCount;          ///< valid entries in `backlashAngles`
    double backlashAngles[6];    ///< arc angles at which an in-plane axis reverses
    uint8_t blendOn;             ///< the program's blend mode (MotionMode records)
    double blendTolerance[3];    ///< per group: largest distance of the arc from the corner
    uint8_t groupBlend[3];       ///< per group: the corner being processed is blended
    int32_t sideTypeIn;          ///< incoming side: 0 line, +1/-1 arc (outside/inside its circle)
    int32_t sideTypeOut;         ///< outgoing side, the same values
    double dirIn[9];             ///< unit direction from the corner back along the incoming move
    double dirOut[9];            ///< unit direction from the corner along the outgoing move
    double spanIn[3];            ///< arc angle the blend may use on the incoming side (0 for a line)
    double spanOut[3];           ///< the same on the outgoing side
    double blendRadius[3];       ///< per group: radius R of the blend arc
    double tangentLength[3];     ///< per group: distance T from the corner to the tangent points
    double turnSign;             ///< +1/-1: side to which the corner turns
    uint8_t backlashOn;          ///< some axis has a backlash value above 1e-10
    /// Set by a planner that takes the backlash up in motor space: the axis
    /// path then gets no backlash moves, whatever the backlash type.
    bool backlashInMotors = false;
    /// The settings it works with; not owned, never null (all zero until set).
    const PlannerSettings* settings;

    Blend();

    /// Both clear `groupBlend` and the side types. Init at the start of a run,
    /// InitPause when a paused run resumes.
    void Init();
    void InitPause();

    /// Decides per group whether the corner a-b (a earlier, b later; both
    /// move records) is blended and, when any group is, calls StartBlend.
    void AnalyzePoints(MotionCmd::Data* a, MotionCmd::Data* b);
    /// Computes the blend of the groups in `groupBlend` and writes it into a
    /// and b: a's end moves back to the arc start, b gets the entry part.
    void StartBlend(MotionCmd::Data* a, MotionCmd::Data* b);
    /// Sets `sideTypeIn` / `sideTypeOut`: 0 for a line; for an arc +1 when the
    /// blend circle lies outside the arc's circle, -1 inside.
    void DetermineType(MotionCmd::Data* a, MotionCmd::Data* b);
    /// Sets `dirIn`, `dirOut`, `spanIn`, `spanOut`, `turnSign`.
    void GetDirVectors(MotionCmd::Data* a, MotionCmd::Data* b);
    /// Sets `blendRadius` and `tangentLength` of every group (0 when the
    /// group is not blended).
    void CalcBlendingArc(MotionCmd::Data* a, MotionCmd::Data* b);

    /// a2 - a1 reduced into -pi..pi (an exact -pi gives pi, an exact pi -pi).
    static double DeltaAngle(double a1, double a2);
    /// 1.0 for x >= 0, else -1.0 (also -1.0 for a value that is not a number).
    static double Sgn(double x);
    /// Euclidean distance over the first three components.
    static double GetDistance(const double* p, const double* q);
    /// Per group (nine values): n = unit normal of u and v with a non-negative
    /// third component; parallel vectors give the zero vector.
    static void CalcNorm(const double* u, const double* v, double* n);
    /// Per group: the rotation that turns the unit vector n into +Z. R has
    /// nine rows of three; rows 3g..3g+2 belong to group g.
    static void CalcRotation(const double* n, double (*R)[3]);
    /// Per group: the inverse (transpose) of a rotation from CalcRotation.
    static void CalcInvRotation(double (*R)[3], double (*Rinv)[3]);
    /// Per group: out = R times v (nine values each).
    static void Rotate(const double* v, double (*R)[3], double* out);

    /// Fills `backlashAngles` with the reversal angles of the trivial
    /// kinematics and answers true; under another kinematics the list is left
    /// as it is and the answer is false. The record is not used.
    bool CalcBacklashAngleArray(MotionCmd::Data* rec);
    /// The next axis-reversal angle from `angle` in the direction of the sign
    /// of `dir` (0.0 when the list is empty; `angle` itself's neighbours when
    /// dir is 0). Never reads outside the list.
    double FindBacklashAngle(double angle, double dir);

private:
    /// Per group: start of the blend arc on a, its end on b, its centre and
    /// its midpoint (nine axes; only the group's three are meaningful).
    struct CornerPoints
    {
        double Pa[9];
        double Pb[9];
        double C[9];
        double M[9];
    };
    bool DecideGroups(const MotionCmd::Data* a);
    void LinePoints(int g, const MotionCmd::Data* a, CornerPoints& p) const;
    void WriteBlend(MotionCmd::Data* a, MotionCmd::Data* b, const CornerPoints& p);
    void ArcDirVectors(MotionCmd::Data* a, MotionCmd::Data* b);
    void ArcSideIn(MotionCmd::Data* a, MotionCmd::Data* b, double thetaC, double psi);
    void ArcSideOut(MotionCmd::Data* a, MotionCmd::Data* b, double thetaC, double psi);
    bool ArcCircles(MotionCmd::Data* a, MotionCmd::Data* b, CornerPoints& p);
    bool ArcPointsFor(double R, MotionCmd::Data* a, MotionCmd::Data* b, CornerPoints& p, double& tLine) const;
};
