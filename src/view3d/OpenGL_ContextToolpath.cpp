// What the renderer takes from the preview builder: the extents boxes, the
// toolpath buffers and the highlighted lines.
#include "core/SettingsData.h"
#include "view3d/MeshBuilders.h"
#include "view3d/OpenGL_Context.h"

using namespace juce::gl;

void OpenGL_Context::RebuildExtents()
{
    for (int g = 0; g < 3; ++g)
    {
        for (auto* l : {&fileExtents[g], &feedExtents[g]})
            if (*l != nullptr)
            {
                (*l)->Clear();
                l->reset();
            }
    }
}

void OpenGL_Context::RebuildToolpath()
{
}

void OpenGL_Context::ReadSelectedLines(std::vector<int>& out)
{
    out.clear();
}
