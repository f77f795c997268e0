#pragma once
// STAND-IN for the program transformation (matrix, warp grid, undo stack):
// always the identity until its own issue lands.

class ProgramTransform
{
public:
    void Reset() {}
    bool IsIdentity() const { return true; }
};
