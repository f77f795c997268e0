#pragma once
// What decides where a program's coordinates lie on the machine, as an
// interpreter holds it: the active coordinate system and every other one a
// program may select (offsets and rotation), the working offset of G92, the
// axis offset of G52, the tool in the spindle with its length offset in force
// and the tool table a G43 reads, the scaling and rotation of G51 and G68,
// and the program transformation with its warp grid.
//
// A path computed under one holds under another only when the two are equal:
// the preview's points are machine positions, so a touch-off, a G92, an
// offset or a tool length changed after the preview was drawn leaves it
// showing where the program went before. Modes that programs set themselves
// (units, distance mode, plane) are not part of it.
//
// A plain value, taken where the interpreter's values do not change under it
// (its own thread); compared anywhere.
#include <cstdint>
#include <vector>

struct ModalState;
struct InterpSetup;
class ProgramTransform;

class OffsetsInForce
{
public:
    OffsetsInForce() = default;
    static OffsetsInForce Of(const ModalState& modal, const InterpSetup& setup, const ProgramTransform& transform);

    /// Taken from an interpreter (empty until then).
    bool IsKnown() const { return !values.empty(); }
    /// Numbers compare as numbers: -0 is +0, and any NaN ("none") is any other.
    bool operator==(const OffsetsInForce& o) const { return values == o.values; }
    bool operator!=(const OffsetsInForce& o) const { return !(*this == o); }

private:
    void Add(double v);
    void Add(const double* v, int n);
    std::vector<uint64_t> values;
};
