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
    const Fuzz::Input in(data, size);
    ImportCADOptions o;
    // Few passes and loops: the work of one input stays small.
    o.CutHeight = -1;
    o.StepDown = 0.5;
    o.InterpolateArcs = size > 0 && (data[0] & 1) != 0;
    StringLinesSink out;
    Dxf2GCodeThread::ConvertText(in.chars(), in.size(), o, out);
    Fuzz::CheckProgram(out.lines, 3);
    return 0;
}
