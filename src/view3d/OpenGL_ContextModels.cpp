// The machine model list of the profile ("3dObj.txt" and the mesh files in
// its "3dObj" folder), read into lit model shapes at every scene set-up.
#include "view3d/OpenGL_Context.h"
#include "command/dispatch/Command.h"
#include "core/CoreInstances.h"
#include "core/FileUtil.h"
#include "core/MySettings.h"
#include "view3d/ModelFileReader.h"

namespace
{
// Accepts hex digits with or without "0x"; empty text, "0x" alone or any other character gives the
// fallback. The value is read as alpha, red, green, blue, so "0xffaaaa00" is opaque, while
// "aaaa00" has an alpha of 0.
juce::Colour ColourOf(const juce::String& text, juce::Colour fallback)
{
    const juce::String hex = text.trim().startsWithIgnoreCase("0x") ? text.trim().substring(2) : text.trim();
    if (hex.isEmpty() || !hex.containsOnly("0123456789abcdefABCDEF")) return fallback;
    return juce::Colour((juce::uint32) hex.getHexValue32());
}

// The model list belongs to the user: a file that cannot be shown is named
// in the log, so a typing error in the list does not go unnoticed.
void Report(const juce::String& text)
{
    if (LogSinkInstance != nullptr) LogSinkInstance->AddLogLine(("3D model: " + text + "\n").toStdString(), false);
}
}

// Appends to `models`, so it relies on SetUpScene having called ReleaseScene first; otherwise the
// old shapes would stay and be drawn twice. A profile without a list is normal and returns
// silently with modelCount still 0. A bad entry is reported and skipped, and the remaining ones
// still load.
void OpenGL_Context::ReadModelList()
{
    const juce::File folder = Command::GetProfileFolder();
    const juce::File list = folder.getChildFile("3dObj.txt");
    if (!list.existsAsFile()) return;
    MySettings store(juce::File(), "Obj3D");
    store.doNotSave = true;
    if (!store.ReadXmlFile(list))
    {
        const std::string kind = FileUtil::NonRegularKind(list.getFullPathName().toStdString());
        Report(list.getFullPathName() + ": the model list cannot be read"
               + (kind.empty() ? juce::String() : " (it is " + juce::String(kind) + ", not a regular file)"));
        return;
    }
    auto number = [&](const juce::String& key, double fallback) { return store.getDoubleValue(key, fallback); };
    // Colour for models without a usable one of their own.
    const juce::Colour common = ColourOf(store.getValue("color", "0xffaaaa00"), juce::Colour(0xffaaaa00));
    const float scale = (float) number("scale", 1.0);
    const char* const axes[3] = { "x", "y", "z" };
    const int count = store.getIntValue("count", 0);
    // Keys count from 0: a count of 2 reads "file0" and "file1". An entry without a file name is
    // passed over, so gaps in the numbering are allowed below the count.
    for (int i = 0; i < count; ++i)
    {
        const juce::String n(i);
        const juce::String name = store.getValue("file" + n);
        if (name.isEmpty()) continue;
        const juce::File mesh = folder.getChildFile("3dObj").getChildFile(name);
        if (!mesh.existsAsFile())
        {
            Report(name + ": file not found");
            continue;
        }
        MeshFacetList facets;
        const std::string path = mesh.getFullPathName().toStdString();
        // Whatever is not recognised as OFF is read as STL. An empty error string means success.
        const std::string error = ModelFileReader::IsOFFPath(path) ? ModelFileReader::ReadOFF(path, facets)
                                                                   : ModelFileReader::ReadSTL(path, facets);
        if (!error.empty())
        {
            Report(name + ": " + juce::String(error));
            continue;
        }
        float offset[3], rotation[3], translation[3];
        for (int a = 0; a < 3; ++a)
        {
            // The model's own value and the common one add up: "offsetx0" = 5 with "offsetx" = 10
            // moves model 0 by 15. A missing key counts as 0. Rotation and translation follow the
            // same rule.
            offset[a] = (float) (number("offset" + juce::String(axes[a]) + n, 0.0) + number("offset" + juce::String(axes[a]), 0.0));
            rotation[a] = (float) (number("rotate" + juce::String(axes[a]) + n, 0.0) + number("rotate" + juce::String(axes[a]), 0.0));
            translation[a] = (float) (number("translate" + juce::String(axes[a]) + n, 0.0)
                                      + number("translate" + juce::String(axes[a]), 0.0));
        }
        auto shape = std::make_unique<GL_Shape>();
        // Scales multiply instead of adding: "scale0" = 2 with "scale" = 10 gives 20, and a
        // missing key counts as 1.
        shape->AddFacets((float) number("scale" + n, 1.0) * scale, &extensions, facets, offset, rotation, translation,
                         ColourOf(store.getValue("color" + n), common));
        models.push_back(std::move(shape));
    }
    // Published once the list is complete, through an atomic, so a reader does not have to touch
    // the vector.
    modelCount = (int) models.size();
}
