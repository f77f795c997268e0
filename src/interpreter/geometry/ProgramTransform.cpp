/*
 * Maps points between program and transformed coordinates with a 4x4 matrix and its stored
 * inverse, and keeps a grid of warp points beside them. One mutex guards the matrices, the grid,
 * the axis mode and the undo stack; two atomic flags mirror whether the matrices are the identity
 * and whether the grid is active. Shift, Scale, Mirror, Rotate and ApplyMatrix build a matrix and
 * pass through Compose, which notes the old state in the journal, checks the product and stacks an
 * undo state. The free functions at the end invert a matrix and fit a plane map to point pairs.
 */
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/tables/ChangeJournal.h"
#include "core/Units.h"
#include <cmath>
#include <cstring>
#include <utility>

ProgramTransform* ProgramTransformInstance = nullptr;

namespace
{
/// A matrix whose rows 0-2 are given and whose row 3 is 0, 0, 0, 1.
Matrix4 Rows(double a00, double a01, double a02, double a03, double a10, double a11, double a12, double a13,
             double a20, double a21, double a22, double a23)
{
    return Matrix4{ { a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, 0.0, 0.0, 0.0, 1.0 } };
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a.At(row, k) * b.At(k, col);
            r.At(row, col) = sum;
        }
    return r;
}

const Matrix4 unitMatrix = Rows(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

bool AllFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
}

ProgramTransform::ProgramTransform()
{
    forward.SetIdentity();
    inverse.SetIdentity();
}

ProgramTransform::~ProgramTransform() = default;

// Call with the lock held, after both matrices are set, so that the flag describes the pair. The
// comparison is by bits, so a -0 entry counts as not the identity; that only sends readers down
// the locked path. The release store pairs with the acquire loads in Forward, Inverse and the
// combined calls.
void ProgramTransform::NoteMatrices()
{
    const bool unit = std::memcmp(forward.m, unitMatrix.m, sizeof(forward.m)) == 0
                      && std::memcmp(inverse.m, unitMatrix.m, sizeof(inverse.m)) == 0;
    identity.store(unit, std::memory_order_release);
}

// Hands the journal the state as it is before the change, so callers run it first. It must also
// run before they take the lock: Save locks the same mutex, which is not recursive.
void ProgramTransform::NoteChange()
{
    if (journal != nullptr && journal->IsOn()) journal->Transform(Save());
}

ProgramTransformSaved ProgramTransform::Save() const
{
    std::lock_guard<std::mutex> guard(lock);
    return ProgramTransformSaved{ SaveState(), undoStack };
}

// Puts back the undo stack along with the state and, unlike the editing methods, does not call
// NoteChange.
void ProgramTransform::Restore(const ProgramTransformSaved& saved)
{
    std::lock_guard<std::mutex> guard(lock);
    forward = saved.now.forward;
    inverse = saved.now.inverse;
    NoteMatrices();
    axisMode = saved.now.axisMode;
    warp.Assign(saved.now.warpPoints);
    warpActive.store(warp.IsActive(), std::memory_order_release);
    undoStack = saved.undo;
}

void ProgramTransform::Reset()
{
    NoteChange();
    std::lock_guard<std::mutex> guard(lock);
    forward.SetIdentity();
    inverse.SetIdentity();
    NoteMatrices();
    warp.Clear();
    warpActive.store(false, std::memory_order_release);
    axisMode = 0;
    undoStack.clear();
}

void ProgramTransform::CopyFrom(const ProgramTransform& other)
{
    // Without this test the scoped_lock below would be given the same mutex twice.
    if (&other == this) return;
    NoteChange();
    // Takes both mutexes with deadlock avoidance, so two objects may copy from each other at the
    // same time.
    std::scoped_lock guard(lock, other.lock);
    forward = other.forward;
    inverse = other.inverse;
    NoteMatrices();
    warp.Assign(other.warp.Points());
    warpActive.store(warp.IsActive(), std::memory_order_release);
    axisMode = other.axisMode;
    // The other object's undo states are not taken over; after a copy there is nothing to undo.
    undoStack.clear();
}

// Looks at the forward matrix alone, not at the warp grid. Entries 0, 5, 10 and 15 are the
// diagonal. The comparison is by value, so -0 passes for 0 here, unlike in NoteMatrices.
bool ProgramTransform::IsNonIdentity() const
{
    std::lock_guard<std::mutex> guard(lock);
    for (int i = 0; i < 16; ++i)
        if (forward.m[i] != (i % 5 == 0 ? 1.0 : 0.0)) return true;
    return false;
}

Matrix4 ProgramTransform::GetMatrix() const
{
    std::lock_guard<std::mutex> guard(lock);
    return forward;
}

Matrix4 ProgramTransform::GetInverseMatrix() const
{
    std::lock_guard<std::mutex> guard(lock);
    return inverse;
}

// The six getters give X' = A0 x + B0 y + C0 and Y' = A1 x + B1 y + C1, with C from column 3. Each
// call locks on its own; a set of values that belong together comes from one GetMatrix.
double ProgramTransform::GetA0() const { return GetMatrix().At(0, 0); }
double ProgramTransform::GetB0() const { return GetMatrix().At(0, 1); }
double ProgramTransform::GetC0() const { return GetMatrix().At(0, 3); }
double ProgramTransform::GetA1() const { return GetMatrix().At(1, 0); }
double ProgramTransform::GetB1() const { return GetMatrix().At(1, 1); }
double ProgramTransform::GetC1() const { return GetMatrix().At(1, 3); }

int ProgramTransform::GetAxisMode() const
{
    std::lock_guard<std::mutex> guard(lock);
    return axisMode;
}

// Transforms X, Y, Z and passes the other axes through unchanged. One unset value among the three
// makes all three unset, since each row may draw on every one of them. Row 3 of the matrix is not
// read.
AxisVec ProgramTransform::Apply(const Matrix4& m, const AxisVec& v)
{
    AxisVec r = v;
    const double x = v.axis[0], y = v.axis[1], z = v.axis[2];
    if (!AxisVec::IsSetValue(x) || !AxisVec::IsSetValue(y) || !AxisVec::IsSetValue(z))
    {
        r.axis[0] = r.axis[1] = r.axis[2] = AxisVec::Nan();
        return r;
    }
    for (int row = 0; row < 3; ++row)
        r.axis[row] = m.At(row, 0) * x + m.At(row, 1) * y + m.At(row, 2) * z + m.At(row, 3);
    return r;
}

AxisVec ProgramTransform::Forward(const AxisVec& v) const
{
    // The identity case needs no lock, yet the point still goes through Apply so that an unset X,
    // Y or Z is treated as with any other matrix.
    if (identity.load(std::memory_order_acquire)) return Apply(unitMatrix, v);
    std::lock_guard<std::mutex> guard(lock);
    return Apply(forward, v);
}

AxisVec ProgramTransform::Inverse(const AxisVec& v) const
{
    if (identity.load(std::memory_order_acquire)) return Apply(unitMatrix, v);
    std::lock_guard<std::mutex> guard(lock);
    return Apply(inverse, v);
}

// Returns the point mapped back together with the forward matrix, both read under one lock;
// separate Inverse and GetMatrix calls could straddle a change.
AxisVec ProgramTransform::InverseWithMatrix(const AxisVec& v, Matrix4& matrix) const
{
    if (identity.load(std::memory_order_acquire))
    {
        matrix = unitMatrix;
        return Apply(unitMatrix, v);
    }
    std::lock_guard<std::mutex> guard(lock);
    matrix = forward;
    return Apply(inverse, v);
}

// Writes `matrix` only when `unit` comes back false; for the identity the caller's matrix is left
// as it was, so `unit` has to be tested first.
AxisVec ProgramTransform::InverseAndForward(const AxisVec& v, Matrix4& matrix, bool& unit) const
{
    if (identity.load(std::memory_order_acquire))
    {
        unit = true;
        return ApplyUnit(v);
    }
    std::lock_guard<std::mutex> guard(lock);
    // Looked at again under the lock: the matrices may have just become the
    // identity, and the two results must come from one state.
    unit = identity.load(std::memory_order_acquire);
    if (unit) return ApplyUnit(v);
    matrix = forward;
    return Apply(inverse, v);
}

AxisVec ProgramTransform::ApplyUnit(const AxisVec& v)
{
    AxisVec r = v;
    const double x = v.axis[0], y = v.axis[1], z = v.axis[2];
    if (!AxisVec::IsSetValue(x) || !AxisVec::IsSetValue(y) || !AxisVec::IsSetValue(z))
    {
        r.axis[0] = r.axis[1] = r.axis[2] = AxisVec::Nan();
        return r;
    }
    // Apply's sums for the rows of the identity: a product with 1 changes no
    // bit, but those with 0 and the added 0 are kept (they make -0 a 0).
    r.axis[0] = x + 0.0 * y + 0.0 * z + 0.0;
    r.axis[1] = 0.0 * x + y + 0.0 * z + 0.0;
    r.axis[2] = 0.0 * x + 0.0 * y + z + 0.0;
    return r;
}

// Takes no lock itself: the caller holds it, as Save, ReplaceChecked and BeginWarp do.
ProgramTransformState ProgramTransform::SaveState() const
{
    return ProgramTransformState{ forward, inverse, warp.Count(), axisMode, warp.Points() };
}

// Call with the lock held. The undo state is pushed before the matrices are replaced, so it holds
// the old ones.
bool ProgramTransform::ReplaceChecked(const Matrix4& candidate)
{
    // Checked before anything changes, so a refusal leaves the matrices, the
    // grid and the undo stack exactly as they were.
    Matrix4 candidateInverse;
    if (!AllFinite(candidate.m, 16) || !InvertMatrix4(candidate, candidateInverse)) return false;
    undoStack.push_back(SaveState());
    forward = candidate;
    inverse = candidateInverse;
    NoteMatrices();
    return true;
}

bool ProgramTransform::Compose(const Matrix4& operation)
{
    NoteChange();
    std::lock_guard<std::mutex> guard(lock);
    // The operation multiplies from the left, so it acts on the result of the earlier ones. Shift
    // by 10 and then scale by 2 takes x = 1 to 22 (the matrix holds 2 and 20); the reverse order
    // gives 12.
    return ReplaceChecked(Multiply(operation, forward));
}

// Replaces the X and Y map and leaves Z as it is; the warp grid and the axis mode stay.
// ReplaceChecked is not used because it would push an undo state. Rows that are multiples of each
// other, such as 1, 2 and 2, 4, have determinant 0 and are refused.
bool ProgramTransform::SetAffine(double a0, double b0, double c0, double a1, double b1, double c1)
{
    const Matrix4 candidate = Rows(a0, b0, 0.0, c0, a1, b1, 0.0, c1, 0.0, 0.0, 1.0, 0.0);
    Matrix4 candidateInverse;
    NoteChange();
    std::lock_guard<std::mutex> guard(lock);
    if (!AllFinite(candidate.m, 16) || !InvertMatrix4(candidate, candidateInverse)) return false;
    // A map set outright does not build on the earlier ones, so their undo
    // states no longer apply.
    undoStack.clear();
    forward = candidate;
    inverse = candidateInverse;
    NoteMatrices();
    return true;
}

bool ProgramTransform::Shift(double dx, double dy, double dz)
{
    // A shift of nothing succeeds without an undo state, so an Undo after it takes back the
    // operation before it. Scale and Mirror do the same for their neutral arguments.
    if (dx == 0.0 && dy == 0.0 && dz == 0.0) return true;
    return Compose(Rows(1.0, 0.0, 0.0, dx, 0.0, 1.0, 0.0, dy, 0.0, 0.0, 1.0, dz));
}

bool ProgramTransform::Scale(double sx, double sy, double sz)
{
    if (sx == 1.0 && sy == 1.0 && sz == 1.0) return true;
    // A factor of 0 makes the matrix singular, and Compose returns false with the transform
    // unchanged.
    return Compose(Rows(sx, 0.0, 0.0, 0.0, 0.0, sy, 0.0, 0.0, 0.0, 0.0, sz, 0.0));
}

bool ProgramTransform::Mirror(bool mirrorX, bool mirrorY, bool mirrorZ)
{
    if (!mirrorX && !mirrorY && !mirrorZ) return true;
    const double kx = mirrorX ? -1.0 : 1.0, ky = mirrorY ? -1.0 : 1.0, kz = mirrorZ ? -1.0 : 1.0;
    return Compose(Rows(kx, 0.0, 0.0, 0.0, 0.0, ky, 0.0, 0.0, 0.0, 0.0, kz, 0.0));
}

// Angles are in degrees, and the turn about X acts first, then Y, then Z. The signs turn points
// against the right-hand rule: gamma = 90 takes (1, 0) to (0, -1). Zero angles are not skipped, so
// they too add an undo state.
bool ProgramTransform::Rotate(double alpha, double beta, double gamma)
{
    const double ca = std::cos(Units::DegToRad(alpha)), sa = std::sin(Units::DegToRad(alpha));
    const double cb = std::cos(Units::DegToRad(beta)), sb = std::sin(Units::DegToRad(beta));
    const double cg = std::cos(Units::DegToRad(gamma)), sg = std::sin(Units::DegToRad(gamma));
    const Matrix4 aboutX = Rows(1.0, 0.0, 0.0, 0.0, 0.0, ca, sa, 0.0, 0.0, -sa, ca, 0.0);
    const Matrix4 aboutY = Rows(cb, 0.0, -sb, 0.0, 0.0, 1.0, 0.0, 0.0, sb, 0.0, cb, 0.0);
    const Matrix4 aboutZ = Rows(cg, sg, 0.0, 0.0, -sg, cg, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    return Compose(Multiply(aboutZ, Multiply(aboutY, aboutX)));
}

// Reads the 15-value layout that FitAffineFromPointPairs writes, rows of five with the X'
// coefficients in column 3 and the Y' ones in column 4: s[3], s[8], s[13] are the x, y and
// constant terms of X'. A null pointer counts as no operation.
bool ProgramTransform::ApplyMatrix(const double* s)
{
    if (s == nullptr) return true;
    return Compose(Rows(s[3], s[8], 0.0, s[13], s[4], s[9], 0.0, s[14], 0.0, 0.0, 1.0, 0.0));
}

void ProgramTransform::Undo()
{
    NoteChange();
    std::lock_guard<std::mutex> guard(lock);
    if (undoStack.empty()) return;
    // A reference into the stack, so the pop has to come last, after everything has been copied
    // out. The grid goes back as well: points added since the undone operation are dropped.
    ProgramTransformState& state = undoStack.back();
    forward = state.forward;
    inverse = state.inverse;
    NoteMatrices();
    axisMode = state.axisMode;
    warp.Assign(state.warpPoints);
    warpActive.store(warp.IsActive(), std::memory_order_release);
    undoStack.pop_back();
}

int ProgramTransform::GetUndoCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return (int)undoStack.size();
}

// Empties the grid for a new set of points. Only this step stacks an undo state, not each
// AddWarpPoint, and an already empty grid adds none.
void ProgramTransform::BeginWarp()
{
    NoteChange();
    std::lock_guard<std::mutex> guard(lock);
    if (warp.Count() == 0) return;
    undoStack.push_back(SaveState());
    warp.Clear();
    warpActive.store(false, std::memory_order_release);
}

void ProgramTransform::AddWarpPoint(const AxisVec& point)
{
    NoteChange();
    std::lock_guard<std::mutex> guard(lock);
    warp.Add(point);
    warpActive.store(warp.IsActive(), std::memory_order_release);
}

AxisVec ProgramTransform::GetWarpPoint(int index) const
{
    std::lock_guard<std::mutex> guard(lock);
    return warp.Get(index);
}

int ProgramTransform::GetWarpPointCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return warp.Count();
}

int ProgramTransform::GetWarpOffset(const Point3& p, double& correction) const
{
    std::lock_guard<std::mutex> guard(lock);
    return warp.Offset(p, correction);
}

int ProgramTransform::InterpolateWarp(const Point3& p, double& correction) const
{
    std::lock_guard<std::mutex> guard(lock);
    return warp.Interpolate(p, correction);
}

void ProgramTransform::WarpLine(std::vector<AxisVec>& list, const AxisVec& start, const AxisVec& end, bool subdivide,
                                double resolution) const
{
    std::lock_guard<std::mutex> guard(lock);
    warp.Line(list, start, end, subdivide, resolution);
}

// Inverts a general 4x4 matrix, not just an affine one. On failure `out` becomes the identity. The
// result is built in a local, so `out` may be the same object as `m`.
bool InvertMatrix4(const Matrix4& m, Matrix4& out)
{
    // Cofactor expansion over the 2x2 minors of rows 0-1 (s) and rows 2-3 (c).
    const double* a = m.m;
    const double s0 = a[0] * a[5] - a[4] * a[1];
    const double s1 = a[0] * a[6] - a[4] * a[2];
    const double s2 = a[0] * a[7] - a[4] * a[3];
    const double s3 = a[1] * a[6] - a[5] * a[2];
    const double s4 = a[1] * a[7] - a[5] * a[3];
    const double s5 = a[2] * a[7] - a[6] * a[3];
    const double c5 = a[10] * a[15] - a[14] * a[11];
    const double c4 = a[9] * a[15] - a[13] * a[11];
    const double c3 = a[9] * a[14] - a[13] * a[10];
    const double c2 = a[8] * a[15] - a[12] * a[11];
    const double c1 = a[8] * a[14] - a[12] * a[10];
    const double c0 = a[8] * a[13] - a[12] * a[9];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Negated so that a NaN determinant fails too. A scale by 2, 4, 5 has s0 = 8 and c5 = 5, hence
    // 40.
    if (!(std::fabs(det) >= 1e-100) || !std::isfinite(det))
    {
        out.SetIdentity();
        return false;
    }
    // The transposed cofactors, row by row. For a pure shift of 5 along X, s4 is -5 and the fourth
    // entry a[10] * s4 gives -5, the shift back.
    const double adj[16] = {
        a[5] * c5 - a[6] * c4 + a[7] * c3,   -a[1] * c5 + a[2] * c4 - a[3] * c3,
        a[13] * s5 - a[14] * s4 + a[15] * s3, -a[9] * s5 + a[10] * s4 - a[11] * s3,
        -a[4] * c5 + a[6] * c2 - a[7] * c1,  a[0] * c5 - a[2] * c2 + a[3] * c1,
        -a[12] * s5 + a[14] * s2 - a[15] * s1, a[8] * s5 - a[10] * s2 + a[11] * s1,
        a[4] * c4 - a[5] * c2 + a[7] * c0,   -a[0] * c4 + a[1] * c2 - a[3] * c0,
        a[12] * s4 - a[13] * s2 + a[15] * s0, -a[8] * s4 + a[9] * s2 - a[11] * s0,
        -a[4] * c3 + a[5] * c1 - a[6] * c0,  a[0] * c3 - a[1] * c1 + a[2] * c0,
        -a[12] * s3 + a[13] * s1 - a[14] * s0, a[8] * s3 - a[9] * s1 + a[10] * s0,
    };
    Matrix4 result;
    for (int i = 0; i < 16; ++i) result.m[i] = adj[i] / det;
    // A tiny determinant that passed the test above can still make the division overflow.
    if (!AllFinite(result.m, 16))
    {
        out.SetIdentity();
        return false;
    }
    out = result;
    return true;
}

// Solves a 3x3 system for two right-hand sides at once, in place: m holds three rows of five, and
// on success columns 3 and 4 hold the solutions and the left part is the identity. On failure m is
// left partly reduced.
bool SolveLinear3(double m[15])
{
    auto at = [m](int row, int col) -> double& { return m[5 * row + col]; };
    for (int k = 0; k < 3; ++k)
    {
        // The largest remaining entry of the column becomes the pivot, which keeps the factors f
        // at most 1 in size and avoids dividing by a 0 that a row swap can move away.
        int pivotRow = k;
        for (int r = k + 1; r < 3; ++r)
            if (std::fabs(at(r, k)) > std::fabs(at(pivotRow, k))) pivotRow = r;
        if (pivotRow != k)
            for (int c = 0; c < 5; ++c) std::swap(at(k, c), at(pivotRow, c));
        // Written so that a NaN pivot fails too.
        if (!(std::fabs(at(k, k)) > 1e-10)) return false;
        for (int r = k + 1; r < 3; ++r)
        {
            const double f = at(r, k) / at(k, k);
            for (int c = k; c < 5; ++c) at(r, c) -= f * at(k, c);
            at(r, k) = 0.0;
        }
    }
    for (int k = 2; k >= 0; --k)
    {
        // Copied first, because the loop's first step turns at(k, k) itself into 1. The same holds
        // for f below, whose entry becomes 0.
        const double pivot = at(k, k);
        for (int c = k; c < 5; ++c) at(k, c) /= pivot;
        for (int r = 0; r < k; ++r)
        {
            const double f = at(r, k);
            for (int c = k; c < 5; ++c) at(r, c) -= f * at(k, c);
        }
    }
    return true;
}

// Finds the X and Y map that best takes the source points to their partners. `out` is written only
// on success. Fewer than three distinct points, or points on one line, do not fix a map, as N is
// then singular. For (0,0), (1,0), (0,1) moved by (10, 20), the X' column starts as 11, 10, 31 and
// solves to 1, 0, 10.
bool FitAffineFromPointPairs(const Point3* source, int n, const Point3* destination, int m, double out[15])
{
    if (n != m || n <= 0 || source == nullptr || destination == nullptr) return false;
    // Normal equations of the least-squares fit, v = (x, y, 1):
    // N = sum v v^T (3x3) beside R = [sum v X', sum v Y'] (3x2).
    double a[15] = {};
    for (int i = 0; i < n; ++i)
    {
        const double v[3] = { source[i].x, source[i].y, 1.0 };
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c) a[5 * r + c] += v[r] * v[c];
            a[5 * r + 3] += v[r] * destination[i].x;
            a[5 * r + 4] += v[r] * destination[i].y;
        }
    }
    if (!SolveLinear3(a) || !AllFinite(a, 15)) return false;
    for (int i = 0; i < 15; ++i) out[i] = a[i];
    return true;
}
