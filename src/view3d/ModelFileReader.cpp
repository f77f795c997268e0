// OFF and binary STL model files into triangle lists.
#include "view3d/ModelFileReader.h"
#include <cmath>
#include <cstring>
#include "core/FileUtil.h"
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <memory>
#include <iterator>

namespace ModelFileReader
{
namespace
{
const char* const notValid = "Input file is not a valid";
const char* const notOFF = "Input file is not a valid OFF file";

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A model file opened for reading: only a regular file, so a FIFO named in
// the model list never holds the render thread. Null with `why` otherwise.
std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> OpenModel(const std::string& path, std::ios::openmode mode,
                                                         std::string& why)
{
    // The wording of the reason steers the result: only a text containing "regular file" is passed
    // on, so FileUtil has to keep that phrase.
    const int fd = FileUtil::OpenRegularForReading(path, why);
    if (fd < 0)
    {
        // A file that is not there or not readable keeps the reader's own text.
        if (why.find("regular file") == std::string::npos) why = notValid;
        return nullptr;
    }
    // The buffer owns the descriptor from here and closes it when destroyed, so a reader must keep
    // it alive as long as its stream.
    return std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, mode);
}

// Cross product of two sides, scaled to length 1: corners (0,0,0), (2,0,0), (0,3,0) give (0,0,6),
// then (0,0,1). A triangle without area, or one whose length overflows, is cleared instead of
// being divided by zero or infinity.
Point3 UnitNormal(const Point3& a, const Point3& b, const Point3& c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    Point3 n;
    n.x = uy * vz - uz * vy;
    n.y = uz * vx - ux * vz;
    n.z = ux * vy - uy * vx;
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0.0 && std::isfinite(length))
    {
        n.x /= length;
        n.y /= length;
        n.z /= length;
    }
    else
        n.Clear();
    return n;
}

// A little-endian reader over a byte range that never reads past its end.
struct Bytes
{
    const uint8_t* data;
    size_t size, at = 0;
    bool Float(double& out)
    {
        // The position never exceeds the size, so this difference cannot wrap, as a sum of at + 4
        // could. A failed read leaves the position where it was.
        if (size - at < 4) return false;
        uint32_t bits = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16
            | uint32_t(data[at + 3]) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        out = f;
        at += 4;
        return true;
    }
    bool Skip(size_t n)
    {
        if (size - at < n) return false;
        at += n;
        return true;
    }
};
}

bool IsOFFPath(const std::string& path)
{
    // The length is tested first because compare throws when its start lies past the end of the
    // string.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".off") == 0;
}

std::string ReadOFFStream(std::istream& in, MeshFacetList& facets)
{
    std::string word;
    if (!(in >> word) || word != "OFF") return notOFF;
    long long nv = 0, nf = 0, ne = 0;
    // The edge count must be present but has no further use. A file of just OFF 0 0 0 succeeds and
    // adds no triangle.
    if (!(in >> nv >> nf >> ne)) return notOFF;
    std::vector<Point3> vertices;
    for (long long i = 0; i < nv; ++i)
    {
        Point3 p;
        // Read one by one: a count larger than the file fails at its end
        // instead of reserving memory the file does not back.
        if (!(in >> p.x >> p.y >> p.z) || !Finite(p)) return notOFF;
        vertices.push_back(p);
    }
    for (long long f = 0; f < nf; ++f)
    {
        long long n = 0, i0 = 0, i1 = 0, i2 = 0;
        // Line ends mean nothing to the stream: extra numbers after the three indices, such as a
        // face colour, would be taken for the next face's corner count.
        if (!(in >> n) || n != 3) return notOFF;
        if (!(in >> i0 >> i1 >> i2)) return notOFF;
        const long long count = (long long) vertices.size();
        // Checked before the casts to size_t, where -1 would turn into a huge index. With 8
        // vertices, 0 to 7 pass.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) return notOFF;
        auto facet = std::make_unique<MeshFacet>();
        facet->corner1 = vertices[(size_t) i0];
        facet->corner2 = vertices[(size_t) i1];
        facet->corner3 = vertices[(size_t) i2];
        facet->normal = UnitNormal(facet->corner1, facet->corner2, facet->corner3);
        facets.push_back(std::move(facet));
    }
    return {};
}

std::string ReadOFF(const std::string& path, MeshFacetList& facets)
{
    std::string why;
    auto file = OpenModel(path, std::ios::in, why);
    if (file == nullptr) return why;
    std::istream in(file.get());
    return ReadOFFStream(in, facets);
}

// Walks a fixed layout: 80 header bytes, a 4-byte count, then 50 bytes per facet (twelve floats
// and two attribute bytes), so two facets need 184 bytes. Bytes beyond the counted facets are
// ignored.
std::string ReadSTLBytes(const uint8_t* data, size_t size, MeshFacetList& facets)
{
    // Null data counts as empty and fails at the header, before data[80] is touched.
    Bytes in { data, data == nullptr ? 0 : size };
    if (!in.Skip(80)) return "Input file is not a valid STL file";
    if (size - in.at < 4) return "Input file is not a valid STL file (missing number of facets)";
    const uint32_t count = uint32_t(data[80]) | uint32_t(data[81]) << 8 | uint32_t(data[82]) << 16
        | uint32_t(data[83]) << 24;
    in.at = 84;
    static const char* const missingNormal[3] = {
        "Input file is not a valid STL file (missing normal x-coordinate)",
        "Input file is not a valid STL file (missing normal y-coordinate)",
        "Input file is not a valid STL file (missing normal z-coordinate)" };
    static const char* const missingVertex[3] = {
        "Input file is not a valid STL file (missing vertex x-coordinate)",
        "Input file is not a valid STL file (missing vertex y-coordinate)",
        "Input file is not a valid STL file (missing vertex z-coordinate)" };
    for (uint32_t i = 0; i < count; ++i)
    {
        // Appended before it is filled, so a record cut short leaves a partly filled facet at the
        // end of the list.
        facets.push_back(std::make_unique<MeshFacet>());
        MeshFacet& f = *facets.back();
        double* normal[3] = { &f.normal.x, &f.normal.y, &f.normal.z };
        for (int k = 0; k < 3; ++k)
            if (!in.Float(*normal[k])) return missingNormal[k];
        for (Point3* corner : { &f.corner1, &f.corner2, &f.corner3 })
        {
            double* xyz[3] = { &corner->x, &corner->y, &corner->z };
            for (int k = 0; k < 3; ++k)
                if (!in.Float(*xyz[k])) return missingVertex[k];
        }
        if (!in.Skip(2)) return "Input file is not a valid STL file (missing attribute byte count)";
        // Tested once the whole record is read, so a record that is both cut off and not finite is
        // reported as cut off. The facet number in the message starts at 1.
        if (!Finite(f.normal) || !Finite(f.corner1) || !Finite(f.corner2) || !Finite(f.corner3))
            return "Input file is not a valid STL file (facet " + std::to_string(i + 1) + " is not a number)";
    }
    return {};
}

std::string ReadSTL(const std::string& path, MeshFacetList& facets)
{
    std::string why;
    auto file = OpenModel(path, std::ios::in | std::ios::binary, why);
    if (file == nullptr) return why;
    std::istream in(file.get());
    // Only what the count needs is read, so a count beyond the file ends at
    // the file's end with the missing field's message, never past it.
    std::vector<uint8_t> bytes;
    uint8_t head[84];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than 84 bytes keeps only what was read, and ReadSTLBytes names the gap: 82
    // bytes end as a missing number of facets.
    bytes.assign(head, head + in.gcount());
    if (bytes.size() == 84)
    {
        const uint64_t count = uint64_t(head[80]) | uint64_t(head[81]) << 8 | uint64_t(head[82]) << 16
            | uint64_t(head[83]) << 24;
        std::vector<char> rest(64 * 1024);
        // Needs 64 bits: the largest count times 50 is about 215 billion.
        uint64_t wanted = count * 50;
        while (wanted > 0 && in)
        {
            // A count of 2000 asks for 100000 bytes, read as 65536 and then 34464. Memory grows
            // with the bytes that arrive, not with the count.
            in.read(rest.data(), (std::streamsize) std::min<uint64_t>(wanted, rest.size()));
            // A short last read puts the stream in a failed state, yet its bytes are real and are
            // kept before the loop tests the stream again.
            const auto got = (size_t) in.gcount();
            bytes.insert(bytes.end(), rest.data(), rest.data() + got);
            wanted -= got;
            if (got == 0) break;
        }
    }
    return ReadSTLBytes(bytes.data(), bytes.size(), facets);
}
}
