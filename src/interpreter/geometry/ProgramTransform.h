#pragma once
// The program transformation: one 4x4 matrix that maps program space to
// machine space (shift, scale, rotate, mirror, a fitted or a set 2-D affine
// map, composed in the order applied), its inverse, the warp (height-map)
// grid and an undo stack of earlier states.
//
// Composing: every operation T replaces the forward matrix F by T * F, so T
// acts after what is already there, in machine space, about the machine
// origin. Only rows 0-2 act on points; row 3 stays 0, 0, 0, 1.
//
// Invariants: the inverse is always the inverse of F; a state is pushed on the
// undo stack exactly when an operation changed the matrix; an operation that
// fails (a result that cannot be inverted, or a value that is not a finite
// number) leaves both matrices, the grid and the undo stack as they were.
//
// Threads: each interpreter owns one. The global interpreter's transformation
// is changed on the message thread (dialogs, commands) while the motion-engine
// thread reads it and the preview builder copies it; every operation therefore
// runs under the object's own lock, so no reader ever sees a half-changed
// matrix or grid. The lock is not held across calls: a program that runs
// while the operator changes the transformation sees each change whole, from
// its next conversion on.

#include "interpreter/geometry/ProgramTransformState.h"
#include "interpreter/geometry/WarpGrid.h"
#include "interpreter/InterpreterInstances.h"
#include "core/AxisVec.h"
#include "core/Matrix4.h"
#include "core/Point3.h"
#include <atomic>
#include <mutex>
#include <vector>

class ChangeJournal;

class ProgramTransform
{
public:
    ProgramTransform();
    ~ProgramTransform();
    ProgramTransform(const ProgramTransform&) = delete;
    ProgramTransform& operator=(const ProgramTransform&) = delete;

    /// The journal that hears of every change before it is made (null:
    /// none), so that a run can take back what a line read ahead of the
    /// machine set, and keeps what the operator sets meanwhile.
    void SetJournal(ChangeJournal* j) { journal = j; }
    /// The whole state, undo stack included, and its return. Restore tells
    /// the journal nothing: it is how a change is taken back.
    ProgramTransformSaved Save() const;
    void Restore(const ProgramTransformSaved& saved);

    /// Identity matrices, no warp points, axis mode 0, empty undo stack.
    void Reset();
    /// Reset, then the other's matrices, warp points and axis mode (the undo
    /// history is not copied).
    void CopyFrom(const ProgramTransform& other);

    /// False only for the exact identity.
    bool IsNonIdentity() const;
    /// Whether both matrices are the exact identity now, without the lock (a
    /// move asks first and reads no matrix when they are).
    bool IsIdentity() const { return identity.load(std::memory_order_acquire); }
    Matrix4 GetMatrix() const;
    Matrix4 GetInverseMatrix() const;
    /// Forward [0][0], [0][1], [0][3], [1][0], [1][1], [1][3].
    double GetA0() const;
    double GetB0() const;
    double GetC0() const;
    double GetA1() const;
    double GetB1() const;
    double GetC1() const;
    int GetAxisMode() const;

    /// v with X, Y, Z mapped by the forward / inverse matrix; the other six
    /// copied. An unset X, Y or Z makes all three results unset.
    AxisVec Forward(const AxisVec& v) const;
    AxisVec Inverse(const AxisVec& v) const;
    /// Inverse(v) and, into `matrix`, GetMatrix() read under one lock: a move
    /// needs both, from the same state of the transformation.
    AxisVec InverseWithMatrix(const AxisVec& v, Matrix4& matrix) const;
    /// Inverse(v), and whether both matrices are the identity (`unit`); only
    /// when they are not, `matrix` receives GetMatrix(), read under the same
    /// lock. For a move, which needs both: the identity is never copied.
    AxisVec InverseAndForward(const AxisVec& v, Matrix4& matrix, bool& unit) const;
    /// What the identity matrix gives for v (Forward and Inverse of an
    /// untransformed program), bit for bit, without reading a matrix.
    static AxisVec ApplyUnit(const AxisVec& v);

    /// Replaces the matrix by x' = a0 x + b0 y + c0, y' = a1 x + b1 y + c1, Z
    /// unchanged, and empties the undo stack (so it cannot be undone). False,
    /// with the old matrix kept, when the map cannot be inverted.
    bool SetAffine(double a0, double b0, double c0, double a1, double b1, double c1);

    /// Compose an operation after the current transformation. A neutral
    /// argument (shift 0, scale 1, no mirrored axis, no fit) returns true and
    /// changes nothing. False, with nothing changed, when the result cannot be
    /// inverted or is not finite.
    bool Shift(double dx, double dy, double dz);
    bool Scale(double sx, double sy, double sz);
    /// Angles in degrees. The result turns X first by -alpha about the X
    /// axis, then by -beta about Y, then by -gamma about Z; with alpha = beta
    /// = 0 that is the XY rotation by -gamma.
    bool Rotate(double alpha, double beta, double gamma);
    bool Mirror(bool mirrorX, bool mirrorY, bool mirrorZ);
    /// `solution`: the 15 values filled by FitAffineFromPointPairs (null: no
    /// solution, nothing to do).
    bool ApplyMatrix(const double* solution);

    /// Restores the newest saved state (matrices, axis mode and warp grid)
    /// and removes it; nothing with an empty stack.
    void Undo();
    int GetUndoCount() const;

    // ---- warp grid
    /// With points present: saves the state on the undo stack and removes the
    /// points. With no points: nothing.
    void BeginWarp();
    void AddWarpPoint(const AxisVec& point);
    /// A copy of point i; all nine values 0 for an index out of range.
    AxisVec GetWarpPoint(int index) const;
    int GetWarpPointCount() const;
    /// More than 2 warp points.
    bool IsWarpActive() const { return warpActive.load(std::memory_order_acquire); }
    /// Whether a move's Z is corrected: the move belongs to the loaded program
    /// (the interpreter's OutOfProgramFlag is clear), the modal warp switch is
    /// 1 and the grid is active.
    bool IsWarpInForce(bool outOfProgramFlag, int warpEnabled) const
    {
        return !outOfProgramFlag && warpEnabled == 1 && IsWarpActive();
    }
    /// correction = 0, then the interpolated height at p.x, p.y when the grid
    /// is active. Returns 1 when the interpolation ran, else 0.
    int GetWarpOffset(const Point3& p, double& correction) const;
    /// The interpolated height at p.x, p.y; writes `correction` only when one
    /// can be formed. Always 1.
    int InterpolateWarp(const Point3& p, double& correction) const;
    /// Appends the corrected end points of the pieces of the line from start
    /// to end (machine positions), cut to pieces of at most `resolution` mm in
    /// XY when `subdivide` is set (see WarpGrid::Line).
    void WarpLine(std::vector<AxisVec>& list, const AxisVec& start, const AxisVec& end, bool subdivide,
                  double resolution) const;

private:
    bool Compose(const Matrix4& operation);
    bool ReplaceChecked(const Matrix4& candidate);
    ProgramTransformState SaveState() const;
    /// Before every change: the journal learns the state it changes.
    void NoteChange();
    static AxisVec Apply(const Matrix4& m, const AxisVec& v);

    mutable std::mutex lock;
    Matrix4 forward;
    Matrix4 inverse;
    WarpGrid warp;
    // warp.IsActive() as of the last change of the grid: every move asks, and
    // the answer needs no lock.
    std::atomic<bool> warpActive{ false };
    // Both matrices hold the exact identity (every bit), as after Reset: a
    // conversion then uses the constant identity and takes no lock. Set under
    // the lock whenever the matrices change.
    std::atomic<bool> identity{ true };
    void NoteMatrices();
    int axisMode = 0;
    std::vector<ProgramTransformState> undoStack;
    ChangeJournal* journal = nullptr;
};

/// The inverse of m by cofactors. When |determinant| < 1e-100, or the
/// determinant or the result is not finite, out is the identity and the
/// result false.
bool InvertMatrix4(const Matrix4& m, Matrix4& out);

/// Gaussian elimination with partial pivoting on a 3x5 row-major matrix (the
/// 3x3 system and two right-hand sides). False when a pivot is not above
/// 1e-10 in size; else true with the left block the identity and the two
/// right columns the solutions.
bool SolveLinear3(double m[15]);

/// Least-squares fit of X' = a x + b y + c, Y' = d x + e y + f to n pairs of
/// (source, destination) points (x and y used). out receives the solved 3x5
/// system: a, b, c in out[3], out[8], out[13]; d, e, f in out[4], out[9],
/// out[14]. False for n != m, n <= 0, points that do not fix a plane map (all
/// on one line, fewer than three) or values that are not finite.
bool FitAffineFromPointPairs(const Point3* source, int n, const Point3* destination, int m, double out[15]);

