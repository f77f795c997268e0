#pragma once
// The 3D view's camera: an orthographic projection whose field of view is a
// zoom (the visible height at the eye distance), and a model-view that moves
// the centre to the origin, turns by the scene rotation, scales, turns by the
// view angles, pans and looks from the eye.
//
// Threads: a plain value with no lock of its own. The view's camera lives in
// its renderer, which guards it with a lock and draws each frame from a copy.
#include <array>

struct Camera
{
    float eye[3] = {0.0f, 0.0f, 10000.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float pan[3] = {0.0f, 0.0f, 0.0f};
    float angle[3] = {-0.5235988f, -0.5235988f, 0.0f};
    float fieldOfView = 0.1f;
    int viewportWidth = 640;
    int viewportHeight = 480;
    float nearPlane = 0.1f;
    float farPlane = 20000.0f;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};

    using Matrix = std::array<double, 16>; // column-major, as glLoadMatrixd takes it

    /// Takes pan, angles, field of view, rotation and scale from the settings record.
    void LoadFromSettings();
    /// The visible height in scene units.
    double VisibleHeight() const;
    Matrix ProjectionMatrix() const;
    Matrix ModelViewMatrix() const;
    /// Where a scene point lands in window pixels (x from the left, y from the
    /// bottom) and its depth 0..1; false when it lies outside near..far.
    bool Project(const double point[3], double& windowX, double& windowY) const;

    /// Right-button drag: turn the view (0.005 rad per pixel).
    void Rotate(int dx, int dy);
    /// Left-button drag: move the scene with the mouse, one pixel per pixel.
    void Pan(int dx, int dy, int componentWidth, int componentHeight);
    /// Wheel: zoom in for deltaY > 0, out for < 0; stays positive and at most pi.
    void Zoom(float deltaY);
};
