/*
 * Checks the camera's projection and mouse moves by where known scene points land in pixels. The
 * tests share a view with a fixed scale, so expected positions can be worked out by hand.
 * Projected y counts upwards while mouse y counts downwards, which is why signs flip between the
 * two.
 */
#include "view3d/Camera.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
constexpr float halfPi = 1.57079633f;

// A 500 x 500 view that shows 100 units: 5 pixels per unit.
Camera FivePixelsPerUnit()
{
    Camera c;
    c.viewportWidth = c.viewportHeight = 500;
    // Half of 100 units seen from a distance of 10000 gives the half angle. 500 pixels then span
    // 100 units, so a point 10 units from the centre lands 50 pixels away.
    c.fieldOfView = (float) (2.0 * std::atan(100.0 / 2.0 / 10000.0));
    return c;
}

// The view presets: angles, a scene point, and where it lands relative to
// the viewport centre in pixels (x right, y up).
struct Preset
{
    const char* name;
    float ax, ay, az;
    double px, py, pz;
    double dx, dy;
};

class CameraPreset : public ::testing::TestWithParam<Preset> {};

TEST_P(CameraPreset, KnownPointLandsWhereTheViewPutsIt)
{
    const Preset& p = GetParam();
    Camera c = FivePixelsPerUnit();
    c.angle[0] = p.ax, c.angle[1] = p.ay, c.angle[2] = p.az;
    const double point[3] = {p.px, p.py, p.pz};
    double x = 0, y = 0;
    ASSERT_TRUE(c.Project(point, x, y));
    // 250 is the middle of the 500 pixel view. The preset points lie either level with the centre
    // or on the line of sight, so perspective does not shift them.
    EXPECT_NEAR(250.0 + p.dx, x, 0.01) << p.name;
    EXPECT_NEAR(250.0 + p.dy, y, 0.01) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Views, CameraPreset,
    ::testing::Values(Preset{"top, X right", 0, 0, 0, 10, 0, 0, 50, 0}, Preset{"top, Y up", 0, 0, 0, 0, 10, 0, 0, 50},
                      Preset{"front, Z up", -halfPi, 0, 0, 0, 0, 10, 0, 50},
                      Preset{"front, X right", -halfPi, 0, 0, 10, 0, 0, 50, 0},
                      Preset{"front, Y away", -halfPi, 0, 0, 0, 10, 0, 0, 0},
                      Preset{"side, Y right", -halfPi, -halfPi, 0, 0, 10, 0, 50, 0},
                      Preset{"side, Z up", -halfPi, -halfPi, 0, 0, 0, 10, 0, 50},
                      Preset{"top turned, X up", 0, 0, halfPi, 10, 0, 0, 0, 50}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

TEST(Camera, CentreLandsInTheMiddleWhateverTheAngles)
{
    Camera c = FivePixelsPerUnit();
    c.centre[0] = 40, c.centre[1] = -7, c.centre[2] = 3;
    const double point[3] = {40, -7, 3};
    double x = 0, y = 0;
    ASSERT_TRUE(c.Project(point, x, y)); // default angles: the slanted view
    EXPECT_NEAR(250.0, x, 1e-6);
    EXPECT_NEAR(250.0, y, 1e-6);
}

TEST(Camera, PanMovesTheSceneWithTheMouse)
{
    Camera c = FivePixelsPerUnit();
    c.viewportWidth = 800; // wider than high: the pan still follows pixel for pixel
    const double point[3] = {0, 0, 0};
    double x0, y0, x1, y1;
    c.Project(point, x0, y0);
    c.Pan(30, 20, 800, 500); // mouse right 30, down 20 (window y grows downwards)
    c.Project(point, x1, y1);
    EXPECT_NEAR(30.0, x1 - x0, 1e-3);
    EXPECT_NEAR(-20.0, y1 - y0, 1e-3);
}

TEST(Camera, DragOfTwoHundredPixelsTurnsOneRadian)
{
    Camera c;
    const float before = c.angle[1];
    // A horizontal drag changes angle[1] at 200 pixels per radian.
    c.Rotate(200, 0);
    EXPECT_NEAR(1.0, c.angle[1] - before, 1e-6);
}

TEST(Camera, ZoomStopsAtPiAndStaysPositive)
{
    Camera c;
    for (int i = 0; i < 200; ++i)
        c.Zoom(-1.0f);
    // Negative steps widen the view, and enough of them must end exactly at the limit.
    EXPECT_FLOAT_EQ(3.1415927f, c.fieldOfView);
    for (int i = 0; i < 2000; ++i)
        c.Zoom(1.0f);
    EXPECT_GT(c.fieldOfView, 0.0f);
    const float f = c.fieldOfView;
    // A zero step must leave the value bit for bit the same, even at the narrow end.
    c.Zoom(0.0f);
    EXPECT_EQ(f, c.fieldOfView);
}
}
