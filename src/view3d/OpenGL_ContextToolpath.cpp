// What the renderer takes from the preview builder: the extents boxes, the
// toolpath buffers with a copy of every line's vertex ranges, and the
// highlighted lines.
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "view3d/MeshBuilders.h"
#include "view3d/OpenGL_Context.h"
#include <cstddef>

using namespace juce::gl;

static_assert(sizeof(PreviewVertex) == GL_Toolpath::vertexStride, "toolpath buffers hold PreviewVertex");
static_assert(offsetof(PreviewVertex, kind) == GL_Toolpath::colourOffset, "colour field offset");
static_assert(offsetof(PreviewVertex, line) == GL_Toolpath::lineOffset, "line field offset");

void OpenGL_Context::RebuildExtents()
{
    for (int g = 0; g < 3; ++g)
        for (auto* l : {&fileExtents[g], &feedExtents[g]})
            if (*l != nullptr)
            {
                (*l)->Clear();
                l->reset();
            }
    GCode_Loader* loader = GCode_LoaderInstance;
    if (loader == nullptr || !loader->IsLoaded())
        return;
    const SettingsData& s = SettingsDataInstance;
    const AxisVec feedMin = loader->GetFeedMin(), feedMax = loader->GetFeedMax();
    const AxisVec fileMin = loader->GetFileMin(), fileMax = loader->GetFileMax();
    for (int g = 0; g < 3; ++g)
    {
        const int a = 3 * g;
        auto box = [&](std::unique_ptr<GL_PartList>& list, const AxisVec& lo, const AxisVec& hi, uint32_t colour) {
            const double* o = s.displayAxisOrigin;
            list = std::make_unique<GL_PartList>();
            BuildExtentsBox(*list, &extensions, juce::Colour(colour), 2.0f, (float) (lo.axis[a] + o[a]),
                            (float) (hi.axis[a] + o[a]), (float) (lo.axis[a + 1] + o[a + 1]),
                            (float) (hi.axis[a + 1] + o[a + 1]), (float) (lo.axis[a + 2] + o[a + 2]),
                            (float) (hi.axis[a + 2] + o[a + 2]));
        };
        box(feedExtents[g], feedMin, feedMax, s.color3DExtentsFeed);
        box(fileExtents[g], fileMin, fileMax, s.color3DExtents);
    }
}

bool OpenGL_Context::CopyLineRanges()
{
    GCode_Loader* loader = GCode_LoaderInstance;
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (loader == nullptr || store == nullptr || toolpath == nullptr)
        return false;
    // The builder drops and rewrites the range lists only after it cleared the
    // loaded flag under the store's lock as writer: under the lock as reader,
    // with the flag set, the lists stay put while they are copied.
    const juce::ScopedReadLock guard(store->GetLock());
    if (!loader->IsLoaded())
        return false;
    const int lines = store->GetLineCount();
    std::vector<int> starts;
    std::vector<GL_Toolpath::Range> ranges;
    starts.reserve((size_t) lines + 1);
    ranges.reserve((size_t) lines);
    for (int i = 0; i < lines; ++i)
    {
        starts.push_back((int) ranges.size());
        if (const LineRecord* rec = store->GetLine(i))
            for (const LineVertexRange* r = rec->attachment; r != nullptr; r = r->next)
                ranges.push_back({r->firstVertex, r->vertexCount});
    }
    starts.push_back((int) ranges.size());
    toolpath->SetLineRanges(std::move(starts), std::move(ranges));
    return true;
}

void OpenGL_Context::RebuildToolpath()
{
    GCode_Loader* loader = GCode_LoaderInstance;
    if (loader == nullptr)
        return;
    if (toolpathRebuild || loader->newToolpath.load() || loader->toolpathCleared.load())
    {
        const juce::ScopedWriteLock guard(loader->GetLock());
        // Read again under the lock: the builder changes them only under it.
        const bool cleared = loader->toolpathCleared.load(), fresh = loader->newToolpath.load();
        if (cleared)
        {
            if (toolpath != nullptr)
                toolpath->Clear();
            rangesPending = false;
        }
        else if ((toolpathRebuild || fresh) && loader->GetChunkCount() > 0)
        {
            const SettingsData& s = SettingsDataInstance;
            if (toolpath == nullptr)
                toolpath = std::make_unique<GL_Toolpath>();
            else
                toolpath->Clear();
            toolpath->SetLineWidth((float) std::clamp(s.color3DThickness, 1.0, 5.0));
            toolpath->SetSelectedColour(s.color3DToolpathSelected);
            toolpath->SetCompletedColour(s.color3DToolpathCompleted);
            toolpath->SetHoverColour(s.color3DToolpathHover);
            for (int c = 0; c < loader->GetChunkCount(); ++c)
            {
                int n = 0;
                const PreviewVertex* chunk = loader->GetChunk(c, n);
                toolpath->AddChunk(&extensions, chunk, n);
            }
            rangesPending = true;
        }
        toolpathRebuild = false;
        loader->newToolpath = false;
        loader->toolpathCleared = false;
    }
    // The builder publishes the path a moment before it marks the program
    // loaded; the ranges are taken as soon as they may be read.
    if (rangesPending && CopyLineRanges())
        rangesPending = false;
    hoverLine = toolpath != nullptr ? toolpath->GetHoverLine() : -1;
}

void OpenGL_Context::ReadSelectedLines(std::vector<int>& out)
{
    out.clear();
    GCode_Loader* loader = GCode_LoaderInstance;
    if (loader == nullptr)
        return;
    loader->ReadLockSelectedLines();
    for (int i = 0; i < loader->GetSelectedLineCount(); ++i)
        out.push_back(loader->GetSelectedLine(i));
    loader->ReadUnlockSelectedLines();
}
