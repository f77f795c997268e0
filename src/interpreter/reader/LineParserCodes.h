#pragma once
// Codes shared by the expression and function readers (private to the reader).
#include <cstdint>

namespace Interpreter
{
namespace ExprCodes
{
enum Func
{
    FAbs = 1, FSqrt, FSqr, FSin, FCos, FTan, FAsin, FAcos, FAtan, FAtan2, FPi, FDeg, FRad, FPow, FExp, FExp10, FExp2,
    FLog, FLog10, FLog2, FDatetime, FYear, FMonth, FDay, FHour, FMinute, FSecond, FMin, FMax, FAnd, FOr, FXor, FNot,
    FShl, FShr, FHex, FBin, FRound, FFloor, FCeil, FTrunc, FToMachine, FToWork, FExists
};
}
}
