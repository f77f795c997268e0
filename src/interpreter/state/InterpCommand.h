#pragma once
// One interpreter command: a code 0..73, the program line it belongs to and the
// code's arguments. Every change a program line makes, and every move it
// produces, passes through one of these and LineExecCls::ExecCmd; writers of
// system parameters and the transformation dialogs build them too.
//
// Arguments live in generic slots, each kind in the order the handler takes
// them: ints and flags in `i`, doubles in `d`, the one AxisVec argument in
// `axes`, Point3 arguments in `p`. A word the line did not give is NaN. The
// layout of each code:
//
//   code                      i[]                          d[]                    axes     p[]
//   3  program end            mode
//   5  pause                  optional
//   6..13, 39..45, 53 setters value
//   14 feed speed                                          F
//   15 spindle mode           mode                         limit
//   16 spindle speed                                       S
//   17..20 tools              tool
//   21..23 spindle, coolant   state
//   24..38 inputs/outputs     the ints in argument order   the doubles in order
//   46 machine position                                                           values
//   47 tool table             tool                         diameter, I, J         offsets
//   48 coordinate system set  number, replace              R                      offsets
//   49 transformation         P                            a0 b0 c0 a1 b1 c1
//   50 coordinate system      number
//   51 work offset            cancel, machine                                     words
//   52, 54 tool / axis offset                                                     values
//   55 axis scale                                                                          centre, factors
//   56 axis rotation                                       angle                           centre
//   57 tool compensation      side                         diameter
//   58 blend mode             mode                         P, Q
//   59 dwell                  program dwell                seconds
//   60 set home               which                                               words
//   61 home go to             which, machine                                      words
//   62 motion mode            motion code
//   63 rapid                  code, machine                angle, distance        words
//   64 line                   code, machine                angle, distance,       words
//                                                          explicit speed, F
//   65 arc                    code, clockwise, turns,      angle, distance, R, F  words    IJK
//                             machine
//   66 cubic spline           machine                                             words    IJK, PQR
//   67 quadratic spline       machine                                             words    IJK
//   68 NURBS point            machine                      P, L                   words
//   69 NURBS end              machine
//   70 circle                 clockwise, H flag, machine   I, J, P, Q
//   71 synchronised move      code, rigid, machine         pitch                  words
//   72 probe                  code, mode, P, machine       F                      words
//   73 canned cycle           cycle code, machine          the 13 cycle values
//
// "replace" of code 48 is 1 for G10 L20, whose offsets are absolute whatever
// the distance mode.

#include "core/AxisVec.h"
#include "core/Point3.h"

enum InterpCommandCode : int
{
    CmdNone = 0, CmdDummy = 1, CmdProgramBegin = 2, CmdProgramEnd = 3, CmdStopAndSync = 4, CmdPause = 5,
    CmdSetUnits = 6, CmdSetPlane = 7, CmdSetDistanceMode = 8, CmdSetDistanceModeIJK = 9,
    CmdSetDistanceModeABC = 10, CmdSetPolarMode = 11, CmdSetCycleReturnMode = 12, CmdSetFeedMode = 13,
    CmdFeedSpeed = 14, CmdSetSpindleMode = 15, CmdSpindleSpeed = 16, CmdToolSelect = 17, CmdToolCurrent = 18,
    CmdToolChange = 19, CmdToolSet = 20, CmdSpindle = 21, CmdMist = 22, CmdFlood = 23, CmdInputWait = 24,
    CmdOutput = 25, CmdOutputPWM = 26, CmdOutputServo = 27, CmdOutputSPI = 28, CmdOutputSPIpin = 29,
    CmdOutputSPIparam = 30, CmdOutputTX = 31, CmdOutputTXparam = 32, CmdOutputI2C = 33, CmdOutputI2Cparam = 34,
    CmdInput = 35, CmdInputSPI = 36, CmdInputSPIpin = 37, CmdInputAux = 38, CmdSetFeedOverride = 39,
    CmdSetSpindleOverride = 40, CmdSetPause = 41, CmdSetTHC = 42, CmdSetTransform = 43, CmdSetWarp = 44,
    CmdSetCustomScripts = 45, CmdSetMachinePosition = 46, CmdSetToolTable = 47, CmdSetCoordinateSystem = 48,
    CmdSetTransformation = 49, CmdCoordinateSystem = 50, CmdWorkOffset = 51, CmdToolOffset = 52,
    CmdSetLatheMode = 53, CmdAxisOffset = 54, CmdAxisScale = 55, CmdAxisRotation = 56, CmdToolCompensation = 57,
    CmdBlendMode = 58, CmdDwell = 59, CmdSetHome = 60, CmdHomeGoTo = 61, CmdMotionMode = 62, CmdMoveRapid = 63,
    CmdMoveLine = 64, CmdMoveArc = 65, CmdMoveCubicSpline = 66, CmdMoveQuadraticSpline = 67,
    CmdMoveNURBSSplineAdd = 68, CmdMoveNURBSSpline = 69, CmdMoveCircle = 70, CmdMoveSynch = 71,
    CmdMoveProbe = 72, CmdCannedCycle = 73,
    InterpCommandCodeCount = 74
};

struct InterpCommand
{
    static constexpr int intCount = 5;
    static constexpr int doubleCount = 13;

    int code;
    int line;
    int i[intCount];
    double d[doubleCount];
    AxisVec axes;
    Point3 p[2];

    /// A command of `code` for `line`: ints 0, doubles, axes and points NaN.
    static InterpCommand Make(int code, int line)
    {
        InterpCommand c;
        c.code = code;
        c.line = line;
        for (int& v : c.i) v = 0;
        for (double& v : c.d) v = AxisVec::Nan();
        c.axes.SetAllNaN();
        c.p[0].SetAllNaN();
        c.p[1].SetAllNaN();
        return c;
    }
};
