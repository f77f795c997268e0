// vtshot settings --list [--gallery]
// vtshot settings <page caption> -o FILE.png [--profile DIR] [--gallery]
//
// Builds the settings dialog on a copy of the settings record as the main
// form does (780 wide, its height from the display), selects the page whose
// caption (as registered, or as the page list shows it) is given, and writes
// a snapshot of the window. --list prints the registered captions in order.
// --gallery adds a page of every widget, registered only inside vtshot as
// "99 Widget gallery", for looking at the widget family itself.
#include "VtShot.h"
#include "WidgetGalleryPage.h"
#include "core/SettingsData.h"
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
struct Options
{
    bool list = false, gallery = false;
    const char* caption = nullptr;
    const char* output = nullptr;
    const char* profile = nullptr;
};

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 0; i < argc; ++i)
    {
        const char* a = argv[i];
        if (std::strcmp(a, "--list") == 0) o.list = true;
        else if (std::strcmp(a, "--gallery") == 0) o.gallery = true;
        else if (std::strcmp(a, "-o") == 0 && i + 1 < argc) o.output = argv[++i];
        else if (std::strcmp(a, "--profile") == 0 && i + 1 < argc) o.profile = argv[++i];
        else if (a[0] != '-' && o.caption == nullptr) o.caption = a;
        else return false;
    }
    return o.list || (o.caption != nullptr && o.output != nullptr);
}

// The shown text of a caption: leading digits and blanks dropped, a sub-page
// by the part after its colon.
juce::String ShownText(juce::String caption)
{
    caption = caption.trimCharactersAtStart("0123456789").trimStart();
    if (caption.containsChar(':')) caption = caption.fromFirstOccurrenceOf(":", false, false).trim();
    return caption;
}

int FindPage(const juce::String& wanted)
{
    const auto& pages = SettingsPageList::GetPages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]->GetCaption() == wanted) return (int) i;
    for (size_t i = 0; i < pages.size(); ++i)
        if (ShownText(pages[i]->GetCaption()) == wanted) return (int) i;
    return -1;
}
}

int vtshot::RunSettings(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o))
    {
        std::fprintf(stderr, "usage: vtshot settings --list\n"
                             "       vtshot settings <page caption> -o FILE.png [--profile DIR]\n");
        return 2;
    }
    std::unique_ptr<SettingsPageList> gallery;
    if (o.gallery) gallery = std::make_unique<SettingsPageListStore<WidgetGalleryPage>>("99 Widget gallery");
    if (o.list)
    {
        for (const auto* page : SettingsPageList::GetPages()) std::printf("%s\n", page->GetCaption().toRawUTF8());
        return 0;
    }
    const int index = FindPage(juce::String::fromUTF8(o.caption));
    if (index < 0)
    {
        std::fprintf(stderr, "vtshot settings: no page '%s' (see vtshot settings --list)\n", o.caption);
        return 2;
    }
    if (!LoadProfile(o.profile, "vtshot settings")) return 1;

    // The dialog edits a copy, as the main form opens it; nothing is saved.
    auto copy = std::make_unique<SettingsData>(SettingsDataInstance);
    SettingsDataInstance.settingsPageNumber = index;
    int result;
    {
        Form_Settings form(copy.get());
        form.SelectPage(index);
        result = SaveSnapshot(form, "Vantrello Settings", 780, Form_Settings::WindowHeightFor(DisplayHeight()),
                              juce::File::getCurrentWorkingDirectory().getChildFile(o.output));
    }
    return result;
}
