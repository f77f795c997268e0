/*
 * Defines the program-wide converter pointers; all start as null, so an import tried before
 * start-up finds no thread to run on.
 */
#include "import/ImportInstances.h"

ConverterMessages* ConverterMessagesInstance = nullptr;
CSV2GCodeThread* CSV2GCodeThreadInstance = nullptr;
Dxf2GCodeThread* Dxf2GCodeThreadInstance = nullptr;
HPGL2GCodeThread* HPGL2GCodeThreadInstance = nullptr;
Gerber2GCodeThread* Gerber2GCodeThreadInstance = nullptr;
NCDrill2GCodeThread* NCDrill2GCodeThreadInstance = nullptr;
GCode2Dxf* GCode2DxfInstance = nullptr;
GCode2CSV* GCode2CSVInstance = nullptr;
