#include "settings/SettingsPageList.h"
#include <algorithm>
#include <cstring>

std::vector<SettingsPageList*>& SettingsPageList::GetPages()
{
    static std::vector<SettingsPageList*> pages;
    return pages;
}

SettingsPageList::SettingsPageList(const juce::String& text) : caption(text)
{
    auto& pages = GetPages();
    // Byte order of the captions: "021 ..." sorts before "022 ..." and "10 ..."
    // after "024 ...", as the stored page numbers expect.
    auto at = std::upper_bound(pages.begin(), pages.end(), this, [](const SettingsPageList* a, const SettingsPageList* b) {
        return std::strcmp(a->caption.toRawUTF8(), b->caption.toRawUTF8()) < 0;
    });
    pages.insert(at, this);
}

SettingsPageList::~SettingsPageList()
{
    auto& pages = GetPages();
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
}
