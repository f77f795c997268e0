#pragma once
// One triangle of a machine model as the model file readers produce it, and
// the caller-owned list they append to.
#include "core/Point3.h"
#include <memory>
#include <vector>

struct MeshFacet
{
    Point3 corner1, corner2, corner3;
    Point3 normal;   ///< from the file (STL, as read) or computed (OFF, unit or zero)
};

using MeshFacetList = std::vector<std::unique_ptr<MeshFacet>>;
