// The import script ("Scripts.txt" of the profile) run by the import writer
// over one small drawing: any script text ends (a runaway call is cut off by
// the time limit), the writer's output stays a list of program lines, and no
// writer is left current on the thread.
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
    Fuzz::WriteFile(file, data, size);
    GCodeImportWriter w;
    StringLinesSink out;
    w.scriptFile = file;
    w.ScriptEnabled = true;
    w.scriptTimeLimitMs = 200;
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
