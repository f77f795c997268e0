// The DXF importer on a drawing in memory, through dxflib and the import
// writer. The program must be framed by "%", every line within the line
// limit, and no number in it may be one that is not ("nan", "inf").
#include "FuzzSupport.h"
#include "import/Dxf2GCodeThread.h"
#include "import/ImportLineSink.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    ImportCADOptions o;
    // Few passes and loops: the work of one input stays small.
    o.CutHeight = -1;
    o.StepDown = 0.5;
    o.InterpolateArcs = size > 0 && (data[0] & 1) != 0;
    StringLinesSink out;
    Dxf2GCodeThread::ConvertText(reinterpret_cast<const char*>(data), size, o, out);
    Fuzz::Check(out.lines.size() >= 3 && out.lines.front() == "%" && out.lines.back() == "%", "not framed by %");
    for (const std::string& l : out.lines)
    {
        Fuzz::Check(l.size() <= 511, "a program line is longer than 511 characters");
        Fuzz::Check(l.find('\n') == std::string::npos, "a program line holds a line feed");
        if (l[0] != ';')
            Fuzz::Check(l.find("nan") == std::string::npos && l.find("inf") == std::string::npos, "a number is not finite");
    }
    return 0;
}
