// The drill-file importer in memory: format detection, then the import with
// the detected format (as the dialog and the import thread run them). With
// bit 0 of the first byte set, mirroring is on. The program must be framed
// by "%", every line within the line limit, no coordinate that is not finite;
// a file refused as no drill file (a Gerber drawing) writes nothing.
#include "FuzzSupport.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/ImportLineSink.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    if (size == 0) return 0;
    const Fuzz::Input in(data, size, 1);
    const char* text = in.chars() + 1;
    const size_t length = in.size() - 1;
    NCDrill2GCode detect;
    detect.SetDetectOnly(true);
    detect.ConvertText("fuzz.drl", text, length, nullptr);
    ImportNCDrillOptions o;
    o.FileName = "fuzz.drl";
    o.Metric = detect.IsMetric();
    o.KeepLeadingZeros = detect.GetKeepLeadingZeros();
    o.KeepTrailingZeros = detect.GetKeepTrailingZeros();
    o.IntegerDigits = detect.GetIntegerDigits();
    o.DecimalDigits = detect.GetDecimalDigits();
    o.Mirror = (data[0] & 1) != 0;
    NCDrill2GCode import(o);
    StringLinesSink out;
    const bool converted = import.ConvertText("fuzz.drl", text, length, &out);
    if (!converted && !import.Failure().empty())
    {
        // A refused file writes nothing.
        Fuzz::Check(out.lines.empty(), "a refused file wrote a program");
        return 0;
    }
    Fuzz::CheckProgram(out.lines, 2);
    return 0;
}
