// The Gerber importer in memory: reading (macros and their expressions
// included), the copper passes and the program.
//
// The first byte chooses the passes: bit 0 centre lines, bit 1 two isolation
// passes, bit 2 copper clearing, bit 3 mirror, bit 4 marks and drill points
// on every pad kind, bit 5 holes ignored. The rest is the file. The program
// must be framed by "%", every line within the line limit, no number in a
// move that is not finite.
#include "FuzzSupport.h"
#include "import/gerber/Gerber2GCode.h"
#include "import/ImportLineSink.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    if (size == 0) return 0;
    const unsigned mode = data[0];
    const Fuzz::Input in(data, size, 1);
    ImportGerberOptions o;
    o.FileName = "fuzz.gbr";
    o.CutModeCenterline = (mode & 1) != 0;
    o.CutModePasses = (mode & 2) != 0 ? 2 : 1;
    o.ClearCopperEnabled = (mode & 4) != 0;
    o.ClearCopperToolDiameter = 0.8;
    o.Mirror = (mode & 8) != 0;
    const bool marks = (mode & 16) != 0;
    o.MarkPadsCircle = o.MarkPadsRectangle = o.MarkPadsOval = o.MarkPadsPolygon = o.MarkPadsOther = marks;
    o.DrillPadsCircle = o.DrillPadsRectangle = o.DrillPadsOval = o.DrillPadsPolygon = o.DrillPadsOther = marks;
    o.UsePadsWithHoles = (mode & 32) == 0;
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    g.ConvertText(o, in.chars() + 1, in.size() - 1);
    Fuzz::CheckProgram(out.lines, 2);
    return 0;
}
