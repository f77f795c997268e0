/*
 * Turns the camera's fields into matrices and mouse movement into changes of those fields. Rotate,
 * Pan and Zoom only alter angles, pan and field of view; the matrices are computed afresh on each
 * call, so no cache needs refreshing. Project sends a point through both matrices, and Pan and
 * ProjectionMatrix share VisibleHeight so that dragging matches the drawn scale.
 */
#include "view3d/Camera.h"
#include "core/MathUtil.h"
#include "core/SettingsData.h"
#include <cmath>

namespace
{
using M = Camera::Matrix;

M Identity()
{
    M m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Element (row, column) lies at column * 4 + row. The product applies b to a point first, then a.
M Multiply(const M& a, const M& b)
{
    M r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

M Translate(double x, double y, double z)
{
    M m = Identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

M Scale(double x, double y, double z)
{
    M m = Identity();
    m[0] = x, m[5] = y, m[10] = z;
    return m;
}

// Right-handed rotation about axis 0, 1 or 2.
M Rotate(int axis, double t)
{
    M m = Identity();
    const double c = std::cos(t), s = std::sin(t);
    // The two axes that turn, in cyclic order: axis 1 gives i = 2 and j = 0, which keeps the signs
    // right for Y without a special case.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[i * 4 + i] = c;
    m[j * 4 + i] = -s;
    m[i * 4 + j] = s;
    m[j * 4 + j] = c;
    return m;
}

// Rz · Ry · Rx: a point turns about X first.
M RotateXYZ(const float v[3])
{
    return Multiply(Rotate(2, v[2]), Multiply(Rotate(1, v[1]), Rotate(0, v[0])));
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0)
        v[0] /= l, v[1] /= l, v[2] /= l;
}

void Cross(const double a[3], const double b[3], double r[3])
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}
}

void Camera::LoadFromSettings()
{
    const SettingsData& s = SettingsDataInstance;
    pan[0] = (float) s.displayCameraPanX;
    pan[1] = (float) s.displayCameraPanY;
    angle[0] = (float) s.displayCameraAngleX;
    angle[1] = (float) s.displayCameraAngleY;
    angle[2] = (float) s.displayCameraAngleZ;
    fieldOfView = (float) s.displayCameraFieldOfView;
    rotation[0] = (float) s.displayCameraRotationX;
    rotation[1] = (float) s.displayCameraRotationY;
    rotation[2] = (float) s.displayCameraRotationZ;
    scale[0] = (float) s.displayCameraScaleX;
    scale[1] = (float) s.displayCameraScaleY;
    scale[2] = (float) s.displayCameraScaleZ;
}

// With the default field of view 0.1 and eye height 10000 this is 2 * tan(0.05) * 10000, about
// 1001 units. Only the eye's z counts, not its distance to the target.
double Camera::VisibleHeight() const
{
    return 2.0 * std::tan((double) fieldOfView / 2.0) * (double) eye[2];
}

Camera::Matrix Camera::ProjectionMatrix() const
{
    // A viewport without height falls back to a square aspect instead of dividing by zero.
    const double aspect = viewportHeight > 0 ? (double) viewportWidth / (double) viewportHeight : 1.0;
    const double h = VisibleHeight();
    const double l = -(h / 2.0) * aspect, r = (h / 2.0) * aspect, b = -h / 2.0, t = h / 2.0;
    const double n = nearPlane, f = farPlane;
    M m{};
    m[0] = 2.0 / (r - l);
    m[5] = 2.0 / (t - b);
    m[10] = -2.0 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0;
    return m;
}

Camera::Matrix Camera::ModelViewMatrix() const
{
    // Points from the target back to the eye, since the view looks along its negative z axis.
    double f[3] = {(double) eye[0] - target[0], (double) eye[1] - target[1], (double) eye[2] - target[2]};
    Normalise(f);
    const double upv[3] = {up[0], up[1], up[2]};
    double s[3], u[3];
    // The up vector must not be parallel to f, or the cross product is zero and gives no sideways
    // axis.
    Cross(upv, f, s);
    Normalise(s);
    Cross(f, s, u);
    M look = Identity();
    for (int c = 0; c < 3; ++c)
    {
        look[c * 4 + 0] = s[c];
        look[c * 4 + 1] = u[c];
        look[c * 4 + 2] = f[c];
    }
    look = Multiply(look, Translate(-eye[0], -eye[1], -eye[2]));
    // Each factor multiplied on the right acts on the point earlier. Pan stands left of the
    // angles, so it shifts the already turned scene and its direction does not depend on them.
    M m = Multiply(look, Translate(-pan[0], -pan[1], -pan[2]));
    m = Multiply(m, RotateXYZ(angle));
    m = Multiply(m, Scale(scale[0], scale[1], scale[2]));
    m = Multiply(m, RotateXYZ(rotation));
    return Multiply(m, Translate(-centre[0], -centre[1], -centre[2]));
}

bool Camera::Project(const double p[3], double& windowX, double& windowY) const
{
    const M mvp = Multiply(ProjectionMatrix(), ModelViewMatrix());
    double clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = mvp[row] * p[0] + mvp[4 + row] * p[1] + mvp[8 + row] * p[2] + mvp[12 + row];
    // Here the outputs stay unset; a point that fails only the depth test below still gets its
    // window position.
    if (clip[3] == 0.0)
        return false;
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
    windowX = (nx + 1.0) / 2.0 * viewportWidth;
    windowY = (ny + 1.0) / 2.0 * viewportHeight;
    return nz >= -1.0 && nz <= 1.0;
}

void Camera::Rotate(int dx, int dy)
{
    // Vertical movement turns about X and horizontal about Y: 100 pixels add 0.5 rad.
    angle[0] += (float) dy * 0.005f;
    angle[1] += (float) dx * 0.005f;
}

void Camera::Pan(int dx, int dy, int componentWidth, int componentHeight)
{
    if (componentWidth <= 0 || componentHeight <= 0 || viewportHeight <= 0)
        return;
    const double h = VisibleHeight();
    // ModelViewMatrix subtracts pan, so lowering it moves the scene right with the mouse. At 640
    // by 480 and a visible height of 1001, 10 pixels give 10 * (1001 / 640) * (640 / 480), about
    // 20.9 units.
    pan[0] -= (float) (dx * (h / componentWidth) * ((double) viewportWidth / viewportHeight));
    pan[1] += (float) (dy * h / componentHeight);
}

void Camera::Zoom(float deltaY)
{
    float f = fieldOfView;
    if (deltaY > 0.0f)
        f = fieldOfView / 1.1f;
    else if (deltaY < 0.0f)
        f = fieldOfView * 1.1f;
    // Also catches NaN, leaving the field of view unchanged.
    if (!(f > 0.0f))
        return;
    fieldOfView = std::fmin(f, MathUtil::PiF);
}
