#pragma once
// The importers' and exporters' program-wide objects, and what they reach
// above them. The rule is the program's (see core/CoreInstances.h): set and
// cleared only by the start-up and shut-down sequence; null means "not there".
//
// The converter threads, one per kind, are made by the headless start-up
// (before anything can import) and deleted by its shut-down once each has
// stopped; a thread that does not stop in time ends the program instead of
// being waited for without end. Without its thread an import or export does
// not start.
//
// The main form implements ConverterMessages and start-up publishes it;
// without it the messages go nowhere and a script message goes to the log.
#include <string>

class CSV2GCodeThread;
class Dxf2GCodeThread;
class HPGL2GCodeThread;
class Gerber2GCodeThread;
class NCDrill2GCodeThread;
class GCode2Dxf;
class GCode2CSV;

class ConverterMessages
{
public:
    virtual ~ConverterMessages() = default;
    /// 100: busy of unknown length; 0..1: the part done; 0: work ended. Any thread.
    virtual void Progress(double value) = 0;
    /// The end of an import: 5 finished, 6 failed, stopped or nothing
    /// imported. `text`: why it failed, or what of the file was not
    /// imported; empty when there is nothing to say. Any thread.
    virtual void ImportEnded(int code, const std::string& text) = 0;
    /// What a finished import's program needs that the machine lacks (tools
    /// its G43 lines name that the tool table does not define), or does not
    /// do of what the import was asked for (copper the isolation leaves
    /// joined), under its title; posted just before ImportEnded. Any thread.
    virtual void ImportNote(const std::string& title, const std::string& text) = 0;
    /// Shows the import script's message and waits until it is closed; called
    /// on a converter thread.
    virtual void ScriptMessage(const std::string& text) = 0;
};

extern ConverterMessages* ConverterMessagesInstance;

/// The import threads: CSV points, DXF drawings, HPGL plots, Gerber copper
/// layers and drill files.
extern CSV2GCodeThread* CSV2GCodeThreadInstance;
extern Dxf2GCodeThread* Dxf2GCodeThreadInstance;
extern HPGL2GCodeThread* HPGL2GCodeThreadInstance;
extern Gerber2GCodeThread* Gerber2GCodeThreadInstance;
extern NCDrill2GCodeThread* NCDrill2GCodeThreadInstance;
/// The export threads of the loaded program: a DXF drawing and CSV points.
extern GCode2Dxf* GCode2DxfInstance;
extern GCode2CSV* GCode2CSVInstance;
