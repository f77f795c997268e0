// The kinematics script: loading "Kinematics.txt" at start-up, its Forward and
// Inverse functions called with two axis objects, and the point and axis
// objects themselves.
#include "ScriptTestSupport.h"
#include "interpreter/script/KinematicsScript.h"
#include "interpreter/script/ScriptRecords.h"
#include "core/AxisVec.h"
#include "core/Point3.h"
#include <gtest/gtest.h>

namespace
{
// Forward and Inverse write their results through the second argument, and the return value just
// tells whether they succeeded. Keep and Peek work as a pair: the first stores its argument in a
// global, the second reads and writes that stored object during a later call.
const char* const kinematics =
    "function Forward(motors, axes) { axes.X = motors.X * 2; axes.Y = Sqrt(motors.Y); return true; }\n"
    "function Inverse(axes, motors) { motors.X = axes.X / 2; return true; }\n"
    "function Refuse(a, b) { return false; }\n"
    "function Throws(a, b) { b.X = 99; throw new Error('no'); }\n"
    "var kept = null;\n"
    "function Keep(a, b) { kept = a; return true; }\n"
    "function Peek(a, b) { b.X = kept.X; kept.X = 5; return true; }\n";

// Each test gets a fresh global script context and deletes it afterwards, so neither functions nor
// the kept object carry over to the next test.
struct KinematicsTest : testing::Test
{
    InterpTest::TempDir dir;
    ScriptTest::LogCapture log;
    void SetUp() override { MakeKinematicsScript(); }
    void TearDown() override { DeleteKinematicsScript(); }

    // Goes through a real file, as loading takes a path. The result is false when the script did
    // not run to its end.
    bool Load(const std::string& text)
    {
        const juce::File f = dir.File("Kinematics.txt");
        f.replaceWithText(text);
        return LoadKinematicsScript(*KinematicsScriptInstance, InterpTest::TempDir::Wide(f).c_str());
    }
};

AxisVec Axes(double x, double y)
{
    AxisVec v;
    // Clears all nine axes first, as just two of them are set here.
    v.Clear();
    v.X() = x;
    v.Y() = y;
    return v;
}
}

TEST_F(KinematicsTest, ForwardAndInverseComputeThroughTheAxisObjects)
{
    ASSERT_TRUE(Load(kinematics));
    EXPECT_TRUE(KinematicsScriptInstance->HasRun());
    AxisVec motors = Axes(3, 16), axes = Axes(0, 0);
    // X is 3 * 2 = 6 and Y the square root of 16 = 4. Inverse then halves the 6 back to 3.
    EXPECT_EQ(ScriptKinematicsCall(true, "Forward", motors, axes), 0);
    EXPECT_EQ(axes.X(), 6.0);
    EXPECT_EQ(axes.Y(), 4.0);
    AxisVec back = Axes(0, 0);
    EXPECT_EQ(ScriptKinematicsCall(true, "Inverse", axes, back), 0);
    EXPECT_EQ(back.X(), 3.0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(KinematicsTest, TheInterpretersHooksFollowItsRunOption)
{
    ASSERT_TRUE(Load(kinematics));
    auto interp = InterpTest::MakeInterp();
    AxisVec motors = Axes(3, 16), axes = Axes(0, 0);
    // The option is off at first, so the hook answers 1 and leaves the target alone. The same
    // interpreter follows the option as soon as it is switched on, without loading the script
    // again.
    EXPECT_EQ(interp->lookup.ScriptKinematicsForward(motors, axes), 1);
    EXPECT_EQ(axes.X(), 0.0);
    interp->setup.scriptKinematics = true;
    EXPECT_EQ(interp->lookup.ScriptKinematicsForward(motors, axes), 0);
    EXPECT_EQ(axes.X(), 6.0);
    AxisVec back = Axes(0, 0);
    EXPECT_EQ(interp->lookup.ScriptKinematicsInverse(axes, back), 0);
    EXPECT_EQ(back.X(), 3.0);
}

TEST_F(KinematicsTest, EveryOtherAnswerIsOne)
{
    ASSERT_TRUE(Load(kinematics));
    AxisVec a = Axes(1, 1), b = Axes(0, 0);
    EXPECT_EQ(ScriptKinematicsCall(false, "Forward", a, b), 1);
    EXPECT_EQ(b.X(), 0.0) << "not called while the run option is off";
    // A script function that returns false, one that does not exist and one that throws all give
    // the same 1, so the caller cannot tell them apart.
    EXPECT_EQ(ScriptKinematicsCall(true, "Refuse", a, b), 1);
    EXPECT_EQ(ScriptKinematicsCall(true, "Missing", a, b), 1);
    EXPECT_EQ(ScriptKinematicsCall(true, "Throws", a, b), 1);
    EXPECT_EQ(ScriptKinematicsCall(true, "Forward", a, b), 0) << "a throwing call leaves the script usable";
}

TEST_F(KinematicsTest, AnObjectKeptAfterItsCallNoLongerReachesTheRecord)
{
    ASSERT_TRUE(Load(kinematics));
    AxisVec first = Axes(7, 0), out = Axes(0, 0);
    ASSERT_EQ(ScriptKinematicsCall(true, "Keep", first, out), 0);
    // The target starts at -1, so the 0 found afterwards must have been written by the script. It
    // is what the kept object reads once its call is over, instead of the 7 it had.
    AxisVec probe = Axes(0, 0), seen = Axes(-1, 0);
    ASSERT_EQ(ScriptKinematicsCall(true, "Peek", probe, seen), 0);
    EXPECT_EQ(seen.X(), 0.0);
    // Peek also wrote 5 to the kept object, and that write did not reach the record either.
    EXPECT_EQ(first.X(), 7.0);
}

TEST_F(KinematicsTest, AFailingScriptIsLoggedAndNotUsed)
{
    EXPECT_FALSE(Load("function Forward(a, b) { return true; }\nthrow new Error('bad setup');\n"));
    // Forward was defined before the throw, yet the script counts as not run, so the call at the
    // end of this test is refused with 1.
    EXPECT_FALSE(KinematicsScriptInstance->HasRun());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "ERROR: Kinematics failed to initialize");
    EXPECT_EQ(log.lines[1], "Error: bad setup");
    AxisVec a = Axes(1, 1), b = Axes(0, 0);
    EXPECT_EQ(ScriptKinematicsCall(true, "Forward", a, b), 1);
}

TEST_F(KinematicsTest, AMissingOrEmptyFileRunsNothingQuietly)
{
    // A missing or empty file also gives false, but it logs nothing, unlike a script that fails.
    EXPECT_FALSE(LoadKinematicsScript(*KinematicsScriptInstance, InterpTest::TempDir::Wide(dir.File("none.txt")).c_str()));
    EXPECT_FALSE(Load(""));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(KinematicsTest, TheKinematicsContextHasUtilsAndMathOnly)
{
    // The types are collected while the script loads, and Forward reports the comparison: 1 for a
    // match, 2 for a difference. As the target starts at 0, a 1 also proves that the call took
    // place.
    ASSERT_TRUE(Load("var groups = [typeof Sqrt, typeof IntToStr, typeof GetParam, typeof Add, typeof GetColor].join();\n"
                     "function Forward(a, b) { b.X = groups == 'function,function,undefined,undefined,undefined' ? 1 : 2; "
                     "return true; }\n"));
    AxisVec a = Axes(0, 0), b = Axes(0, 0);
    ASSERT_EQ(ScriptKinematicsCall(true, "Forward", a, b), 0);
    EXPECT_EQ(b.X(), 1.0);
}

// Point and axis objects made by native code, as the hooks make them.
TEST(ScriptRecords, PointAndAxisObjects)
{
    auto interp = InterpTest::MakeInterp();
    ScriptContext& c = interp->script;
    duk_context* ctx = c.GetHeap();
    // The script objects refer to these two locals and do not copy them, which is why the writes
    // from script below show up here.
    Point3 point{ 1, 2, 3 };
    AxisVec axes = Axes(4, 5);
    axes.W() = 9;
    ScriptRecords::PushPoint(ctx, &point);
    // Storing a global takes the value off the stack, so nothing needs popping afterwards.
    duk_put_global_string(ctx, "p");
    ScriptRecords::PushAxes(ctx, &axes);
    duk_put_global_string(ctx, "v");

    EXPECT_EQ(ScriptTest::Text(c, "p"), "X1.000000 Y2.000000 Z3.000000");
    EXPECT_EQ(ScriptTest::Text(c, "v"),
              "X4.000000 Y5.000000 Z0.000000 A0.000000 B0.000000 C0.000000 U0.000000 V0.000000 W9.000000");
    EXPECT_EQ(ScriptTest::Run(c, "p.Z = p.X + 10; v.A = 45"), "");
    EXPECT_EQ(point.z, 11.0);
    EXPECT_EQ(axes.A(), 45.0);

    // The properties stay what they are.
    EXPECT_EQ(ScriptTest::Text(c, "delete p.X"), "false");
    // A search at position 0 alone, so the result is 0 when the message starts with "TypeError".
    EXPECT_EQ(ScriptTest::Run(c, "Object.defineProperty(p, 'X', { value: 1 })").rfind("TypeError", 0), 0u);

    // An axis accessor turned on a point object must not reach past its three values.
    EXPECT_EQ(ScriptTest::Text(c, "Object.getOwnPropertyDescriptor(v, 'W').get.call(p)"), "0");
    // The borrowed setter raises no error and changes nothing, so the three coordinates keep their
    // values.
    EXPECT_EQ(ScriptTest::Run(c, "Object.getOwnPropertyDescriptor(v, 'W').set.call(p, 5)"), "");
    EXPECT_EQ(point.x, 1.0);
    EXPECT_EQ(point.y, 2.0);
    EXPECT_EQ(point.z, 11.0);

    // Detached: reads 0, writes do nothing.
    duk_get_global_string(ctx, "p");
    // Index -1 is the object just pushed on the stack. Detaching leaves it there, so it has to be
    // popped.
    ScriptRecords::Detach(ctx, -1);
    duk_pop(ctx);
    EXPECT_EQ(ScriptTest::Text(c, "p.X + ' ' + p"), "0 X0.000000 Y0.000000 Z0.000000");
    EXPECT_EQ(ScriptTest::Run(c, "p.X = 50"), "");
    // Detaching cuts the link but leaves the native point as it was: it still holds 1, although
    // the script reads 0 and tried to write 50.
    EXPECT_EQ(point.x, 1.0);
}
