#pragma once
// A 4x4 matrix of doubles, row-major: element [r][c] is m[4r + c]. Filled by
// Point3::RotationMatrix and applied by Point3::Transform (3x3 block only).
// A plain value: no constructor, copied freely.

struct Matrix4
{
    double m[16];

    double& At(int row, int col) { return m[4 * row + col]; }
    double At(int row, int col) const { return m[4 * row + col]; }

    /// The identity matrix.
    Matrix4& SetIdentity()
    {
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
        return *this;
    }
};
