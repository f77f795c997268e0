// The import script ("Scripts.txt" of the profile) run by the import writer
// over one small drawing: any script text ends (a runaway call is cut off by
// the time limit), the writer's output stays a list of program lines, and no
// writer is left current on the thread.
//
// Each input builds its own engine, as every import does: the engine has no
// reset, and a script may change the built-in objects (Object.prototype,
// Math), which a reused engine would carry into the next input. The script is
// written to a file because the engine reads it from the profile's file. A
// runaway script is cut off after 20 ms, not the 200 ms that made runaway
// inputs most of the target's time: the cut is the same, only sooner.
#include "FuzzSupport.h"
#include "import/GCodeImportWriter.h"
#include "import/ImportLineSink.h"
#include "import/ImportLayer.h"
#include "import/ImportPath.h"
#include "import/ImportScriptEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const juce::File file = Fuzz::ScratchFolder().getChildFile("Scripts.txt");
    const Fuzz::Input in(data, size);
    Fuzz::WriteFile(file, in.data(), in.size());
    GCodeImportWriter w;
    StringLinesSink out;
    w.scriptFile = file;
    w.ScriptEnabled = true;
    w.scriptTimeLimitMs = 20;
    w.SetOutput(&out);
    ImportPath* p = w.GetLayer("L")->AddPath();
    p->AddPoint(0, 0, 0);
    p->AddPoint(10, 0, 0);
    p->AddPoint(10, 10, 0);
    w.Write();
    w.WriteLayer("L", 0);
    w.End();
    Fuzz::Check(ImportScriptEngine::CurrentWriter() == nullptr, "a writer is left current after the run");
    for (const std::string& l : out.lines)
        Fuzz::Check(l.find('\n') == std::string::npos, "a program line holds a line feed");
    file.deleteFile();
    return 0;
}
