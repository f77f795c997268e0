// The CSV point reader and the import G-code writer, in memory.
//
// The first byte is a mode. The rest is read as a CSV point list; the program
// must be "%", moves and comment lines, "%", every line within the line
// limit and holding no "nan" or "inf". With bit 0 set, the same bytes also
// become a drawing for the writer: little-endian 16-bit values scaled to
// -64..64 are x, y, z and (divided by 16) the bulge of up to 64 vertices, a
// new path every eighth vertex, two layers; the other bits of the mode choose
// writer options. Its program has the same limits.
#include "FuzzSupport.h"
#include "import/CSV2GCodeThread.h"
#include "import/GCodeImportWriter.h"
#include "import/ImportLineSink.h"
#include <cstring>
#include <string>

namespace
{
// Few and small vertices keep the tab and arc work of one input small.
constexpr size_t maxVertices = 64;

void CheckLines(const std::vector<std::string>& lines, bool csv)
{
    for (const std::string& l : lines)
    {
        Fuzz::Check(l.size() <= 511, "a program line is longer than 511 characters");
        Fuzz::Check(l.find('\n') == std::string::npos, "a program line holds a line feed");
        if (csv)
            Fuzz::Check(l == "%" || l.rfind("G01 ", 0) == 0 || l.rfind("; CSV line ", 0) == 0, "unexpected CSV line");
        if (l[0] != ';')
            Fuzz::Check(l.find("nan") == std::string::npos && l.find("inf") == std::string::npos, "a number is not finite");
    }
}

/// A value in -64 .. 64.
double Value(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))) / 512.0;
}

void Writer(unsigned mode, const uint8_t* data, size_t size)
{
    GCodeImportWriter w;
    StringLinesSink out;
    w.SetOutput(&out);
    w.Mode = (mode >> 1) & 1;
    w.Plane = (mode >> 2) & 3;
    w.Extents = static_cast<int>((mode >> 4) % 6);
    w.TangKnifeEnabled = (mode & 0x40) != 0;
    w.UnitsInch = (mode & 0x80) != 0;
    w.TabEnabled = (mode & 0x20) != 0;
    w.TabDistance = 25.0;
    w.TabSize = (mode & 0x10) != 0 ? 1.25 : 0.0;
    w.SafeHeightEnabled = (mode & 0x08) == 0;
    ImportPath* path = nullptr;
    size_t n = 0;
    for (size_t i = 0; i + 8 <= size && n < maxVertices; i += 8, ++n)
    {
        if (n % 8 == 0) path = w.GetLayer(n % 16 == 0 ? "A" : "B")->AddPath();
        path->AddPoint(Value(data + i), Value(data + i + 2), Value(data + i + 4), Value(data + i + 6) / 16.0);
    }
    w.Prepare();
    if (w.GetElementCount() > 0)
    {
        w.Write();
        w.WriteLayer("A", 0);
        w.WriteLayer("B", 1);
        w.End();
    }
    CheckLines(out.lines, false);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    if (size == 0) return 0;
    const unsigned mode = data[0];
    const Fuzz::Input in(data, size, 1);
    StringLinesSink out;
    CSV2GCodeThread::ConvertText(in.chars() + 1, in.size() - 1, out);
    Fuzz::Check(out.lines.size() >= 2 && out.lines.front() == "%" && out.lines.back() == "%", "not framed by %");
    CheckLines(out.lines, true);
    if ((mode & 1) != 0) Writer(mode, data + 1, size - 1);
    return 0;
}
