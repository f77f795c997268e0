// The machine model readers, in memory. The first byte chooses the reader
// (bit 0: OFF text, else binary STL); the rest is the file. Every facet read
// must hold finite numbers and, for OFF, a normal of unit or zero length.
#include "FuzzSupport.h"
#include "view3d/ModelFileReader.h"
#include <cmath>
#include <sstream>

namespace
{
bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    if (size == 0) return 0;
    const bool off = (data[0] & 1) != 0;
    Fuzz::Input in(data, size, 1);
    std::vector<uint8_t> stl;
    if (!off && in.size() != size && size >= 85)
    {
        // A grown binary file counts the facets it holds, as a real one does,
        // so that the reader goes through all of them.
        stl.assign(in.data(), in.data() + in.size());
        const uint32_t count = static_cast<uint32_t>((stl.size() - 85) / 50);
        for (int i = 0; i < 4; ++i) stl[81 + (size_t) i] = static_cast<uint8_t>(count >> (8 * i));
    }
    data = stl.empty() ? in.data() : stl.data();
    size = stl.empty() ? in.size() : stl.size();
    MeshFacetList facets;
    std::string error;
    if (off)
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        error = ModelFileReader::ReadOFFStream(in, facets);
    }
    else
        error = ModelFileReader::ReadSTLBytes(data + 1, size - 1, facets);
    if (!error.empty()) return 0;
    for (const auto& f : facets)
    {
        Fuzz::Check(Finite(f->corner1) && Finite(f->corner2) && Finite(f->corner3) && Finite(f->normal),
                    "a facet that was read holds a number that is not finite");
        if (off)
        {
            const double n = std::sqrt(f->normal.x * f->normal.x + f->normal.y * f->normal.y + f->normal.z * f->normal.z);
            Fuzz::Check(n == 0.0 || std::fabs(n - 1.0) < 1e-9, "an OFF normal is neither unit nor zero");
        }
    }
    return 0;
}
