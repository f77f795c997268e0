// The first view of a program in a new profile: the whole part in the 3D
// view, both ways, in the default window, where the view is narrower than it
// is high; a view the user has set stays as it is for the next program.
#include "AppWindowTest.h"
#include "core/SettingsData.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "view3d/Camera.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/OpenGL_Context.h"
#include "view3d/View3DInstances.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
class FirstViewApp : public AppWindowTest
{
protected:
    /// The corners of the program's feed extents in the view, as fractions
    /// of its width and height (0..1 is inside).
    static juce::Rectangle<double> PartInView()
    {
        const Camera camera = Comp_OpenGLInstance->GetContext().GetCamera();
        const AxisVec lo = GCode_LoaderInstance->GetFeedMin(), hi = GCode_LoaderInstance->GetFeedMax();
        double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
        for (int corner = 0; corner < 8; ++corner)
        {
            const double p[3] = { (corner & 1) ? hi.axis[0] : lo.axis[0], (corner & 2) ? hi.axis[1] : lo.axis[1],
                                  (corner & 4) ? hi.axis[2] : lo.axis[2] };
            double x = 0, y = 0;
            camera.Project(p, x, y);
            left = std::min(left, x / camera.viewportWidth), right = std::max(right, x / camera.viewportWidth);
            bottom = std::min(bottom, y / camera.viewportHeight), top = std::max(top, y / camera.viewportHeight);
        }
        return { left, bottom, right - left, top - bottom };
    }
};
}

TEST_F(FirstViewApp, TheFirstProgramOfANewProfileIsSeenWhole)
{
    ASSERT_NE(Comp_OpenGLInstance, nullptr);
    ASSERT_TRUE(PumpUntil([] { return Comp_OpenGLInstance->getWidth() > 50; }));
    EXPECT_LT(Comp_OpenGLInstance->getWidth(), Comp_OpenGLInstance->getHeight()) << "not the narrow view of the default window";
    OpenSample("Square.nc");
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    Pump(500);
    Shot("first-view.png");
    const juce::Rectangle<double> part = PartInView();
    EXPECT_GE(part.getX(), 0.0) << "cut off at the left";
    EXPECT_LE(part.getRight(), 1.0) << "cut off at the right";
    EXPECT_GE(part.getY(), 0.0) << "cut off at the bottom";
    EXPECT_LE(part.getBottom(), 1.0) << "cut off at the top";
    EXPECT_GT(std::max(part.getWidth(), part.getHeight()), 0.4) << "the part is a speck";

    // A view the user zoomed is kept for the next program.
    Comp_OpenGLInstance->SetFieldOfView(Comp_OpenGLInstance->GetFieldOfView() * 0.5f);
    const float zoomed = Comp_OpenGLInstance->GetFieldOfView();
    OpenProgram("other.nc", "G21 G90\nG0 X0 Y0 Z5\nG1 Z-1 F200\nG1 X300 F300\nG1 Y200\nM30\n");
    Pump(300);
    EXPECT_FLOAT_EQ(Comp_OpenGLInstance->GetFieldOfView(), zoomed);
}
