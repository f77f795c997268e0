/*
 * Draws the feed moves of a program as polylines while the program runs. Export writes everything
 * up to the open entities section with Head, then runs a private interpreter whose points arrive
 * through OnPoint in Point. Point sorts them by kind: feed points go to FeedStep, which opens a
 * polyline when none is open, and other kinds close it with EndFeed. The vertex written is one
 * step behind the point received, so EndFeed has to run once more after the last point, before the
 * section and the file are ended.
 */
#include "import/GCode2Dxf.h"
#include "import/ImportInstances.h"
#include "import/PreviewRun.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "core/CoreInstances.h"
#include "import/ImportSettings.h"
#include "import/DxfFileWriter.h"
#include "interpreter/text/AtomicFileWriter.h"
#include <dxflib/dl_dxf.h>
#include <memory>

namespace
{
// The user pointer must be the GCode2Dxf that Export registered with the callback; the cast has no
// check.
bool OnPoint(void* user, int, const AxisVec* point, int kind, double)
{
    return static_cast<GCode2Dxf*>(user)->Point(kind, *point);
}
}

// Leaves the entities section open: the polylines follow directly, and Export ends the section
// after the run. The layer "Feed" is declared here because the polylines and vertices refer to it
// by name.
void GCode2Dxf::Head()
{
    DL_WriterA& w = *dw;
    w.comment("Vantrello");
    w.sectionHeader();
    w.dxfString(9, "$ACADVER");
    w.dxfString(1, "AC1009");
    w.sectionEnd();
    w.sectionTables();
    w.tableAppid(1);
    dxf->writeAppid(w, "Vantrello");
    w.tableEnd();
    dxf->writeVPort(w);
    w.tableLinetypes(3);
    dxf->writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dxf->writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf->writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    w.tableEnd();
    w.tableLayers(3);
    dxf->writeLayer(w, DL_LayerData("0", 0), DL_Attributes("", 3, 100, "CONTINUOUS", 1.0));
    dxf->writeLayer(w, DL_LayerData("Feed", 0), DL_Attributes("", 7, 100, "CONTINUOUS", 1.0));
    dxf->writeLayer(w, DL_LayerData("Traverse", 0), DL_Attributes("", 4, 100, "CONTINUOUS", 1.0));
    w.tableEnd();
    w.tableStyle(0);
    DL_StyleData style("STANDARD", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", "");
    dxf->writeStyle(w, style);
    w.tableEnd();
    dxf->writeView(w);
    dxf->writeUcs(w);
    dxf->writeDimStyle(w, 2.5, 0.625, 0.625, 0.625, 2.5);
    dxf->writeBlockRecord(w);
    w.tableEnd();
    w.sectionEnd();
    w.sectionBlocks();
    for (const char* name : { "*MODEL_SPACE", "*PAPER_SPACE", "*PAPER_SPACE0" })
    {
        dxf->writeBlock(w, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf->writeEndBlock(w, name);
    }
    w.sectionEnd();
    w.sectionEntities();
}

// A point that is not finite gives no vertex. This covers the start of a program, where no
// position is known yet and last is all NaN.
void GCode2Dxf::WriteVertex(const AxisVec& p)
{
    if (!AxisVec::IsFinite(&p)) return;
    dw->entity("VERTEX");
    dw->dxfString(8, "Feed");
    dw->coord(10, p.X(), p.Y(), p.Z());
    dw->dxfInt(70, 32);
}

// Writes the point before p and holds p back in last. After a traverse to A, feeds to B and C
// write A, then B; EndFeed adds C, so the polyline runs A, B, C.
void GCode2Dxf::FeedStep(const AxisVec& p)
{
    if (!inFeed)
    {
        // The vertex count is given as 0 since it is not known yet; the end record closes the list
        // instead.
        dxf->writePolyline(*dw, DL_PolylineData(0, 0, 0, 8), DL_Attributes("Feed", 256, -1, "BYLAYER", 1.0));
        inFeed = true;
    }
    WriteVertex(last);
    vertexPending = true;
    previous = last;
    last = p;
}

// Writes the held-back end point of the run and closes the polyline. Does nothing when none is
// open, so it can be called after any point.
void GCode2Dxf::EndFeed()
{
    if (!inFeed) return;
    if (vertexPending)
    {
        WriteVertex(last);
        vertexPending = false;
        previous.SetAllNaN();
    }
    dxf->writePolylineEnd(*dw);
    inFeed = false;
}

bool GCode2Dxf::Point(int kind, const AxisVec& p)
{
    if (dw == nullptr) return true;
    if (kind == 2)
    {
        // The open run must end before last moves, as EndFeed still writes the old last as its
        // final vertex. The new position then becomes the first vertex of the next run.
        EndFeed();
        last = p;
    }
    else if (kind >= 3 && kind <= 6)
        FeedStep(p);
    else
        EndFeed();
    return true;
}

bool GCode2Dxf::Export(Interpreter::LineListCls& program, const juce::File& target, const std::atomic<bool>* stop,
                       juce::String& error)
{
    GCode2Dxf writer;   // never started: only its point consumer is used here
    // Every group goes through one stream: a write that fails anywhere, or
    // the close, fails the export, and the old file stays as it was.
    AtomicFileWriter file(target.getFullPathName().toStdString());
    const auto cannotWrite = [&] {
        return juce::String::fromUTF8(file.CannotWriteText(target.getFullPathName().toStdString()).c_str());
    };
    if (file.Stream() == nullptr)
    {
        error = cannotWrite();
        return false;
    }
    DL_Dxf dxf;
    // dxflib takes the version its entities are written in from the opening
    // of its own writer; that opening, of no file, fails and only sets it.
    delete dxf.out("", DL_Codes::AC1009);
    auto dw = std::make_unique<DxfFileWriter>(file.Stream(), DL_Codes::AC1009);
    PostProgress(100.0);
    writer.dxf = &dxf;
    writer.dw = dw.get();
    writer.Head();
    writer.last.SetAllNaN();
    writer.previous.SetAllNaN();
    const Interpreter::InterpCls* global = Interpreter::InterpreterInstance;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    const int bound = interp->Init(&program, global != nullptr ? &global->setup : nullptr, global);
    int rc = bound != 0 ? 1 : 0;
    if (bound == 0)
    {
        // Points are asked for at a tenth of the display resolution.
        interp->SetPreviewCallback(&writer, &OnPoint, ImportSettings::Current().displayResolution / 10);
        PreviewRun::Options(interp->setup);
        rc = PreviewRun::Run(*interp, stop);
    }
    const bool ok = rc != 1 && rc != 2 && !interp->HasError();
    // The text is taken now because the interpreter that holds it is destroyed next.
    const juce::String failure = rc == 2 ? juce::String("stopped")
                                 : bound != 0 ? juce::String("the program cannot be read")
                                              : interp->GetErrorText();
    interp.reset();
    // A run still open at the program's end gets its last vertex and its end record here, while
    // the entities section is still open. This happens after a failed run too; its output is then
    // not committed.
    writer.EndFeed();
    dw->sectionEnd();
    dw->dxfEOF();
    writer.dw = nullptr;
    writer.dxf = nullptr;
    // The DXF writer only borrows the stream, so it goes before Commit finishes the file.
    dw.reset();
    if (!ok)
    {
        error = failure;
        return false;
    }
    if (!file.Commit())
    {
        error = cannotWrite();
        return false;
    }
    return true;
}

void StartGCode2DxfExport(const juce::File& path, GCode2Dxf::Callback callback)
{
    if (GCode2DxfInstance != nullptr) GCode2DxfInstance->StartRequest(path, callback);
    else if (callback != nullptr) callback(false);
}
