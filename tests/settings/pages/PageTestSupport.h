#pragma once
// Building one registered settings page on a copy of the settings record, and
// reaching its widgets by their captions, as a user finds them.
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySlider.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>

namespace page_test
{
inline int PageIndex(const juce::String& caption)
{
    const auto& pages = SettingsPageList::GetPages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]->GetCaption() == caption) return (int) i;
    return -1;
}

/// The dialog on `copy`, showing the page registered as `caption`. The live
/// record is kept and restored: the dialog writes the page number there.
struct PageHost
{
    SettingsData saved;
    std::unique_ptr<Form_Settings> dialog;

    PageHost(SettingsData& copy, const juce::String& caption)
    {
        std::memcpy(&saved, &SettingsDataInstance, sizeof saved);
        const int index = PageIndex(caption);
        EXPECT_GE(index, 0) << caption;
        SettingsDataInstance.settingsPageNumber = index < 0 ? 0 : index;
        copy.settingsPageNumber = SettingsDataInstance.settingsPageNumber;
        dialog = std::make_unique<Form_Settings>(&copy);
        dialog->setSize(780, 900);
    }
    ~PageHost()
    {
        dialog.reset();
        std::memcpy(&SettingsDataInstance, &saved, sizeof saved);
    }
    Form_SettingsBase* Page() const { return dialog->GetCurrentPage(); }
};

/// The widget of the page whose caption label reads `caption`; the n-th such
/// widget (0 first) when several share it.
template <class W>
W* Find(juce::Component* page, const juce::String& caption, int n = 0)
{
    if (page == nullptr) return nullptr;
    for (auto* c : page->getChildren())
        if (auto* w = dynamic_cast<W*>(c))
            if (w->GetCaptionLabel()->getText() == caption && n-- == 0) return w;
    return nullptr;
}

/// A record with every key at its default, as a fresh profile gives it.
inline SettingsData Defaults(int units)
{
    SettingsData live, d;
    std::memcpy(&live, &SettingsDataInstance, sizeof live);
    SettingsData::Load();  // no store: every key at its default
    std::memcpy(&d, &SettingsDataInstance, sizeof d);
    std::memcpy(&SettingsDataInstance, &live, sizeof live);
    d.units = units;
    return d;
}

/// What the user does: type into a slider, click a button of a row, pick an item.
inline void Type(MySlider& s, const juce::String& text) { s.GetTextBox()->setText(text, juce::sendNotificationSync); }
inline void Click(MyRadioButton& r, int i) { r.GetButton(i)->setToggleState(!r.GetButtonState(i), juce::sendNotificationSync); }
inline void Pick(MyComboBox& c, int id) { c.setSelectedId(id, juce::sendNotificationSync); }

/// One slider row of a page: how it looks and where a user's value lands.
struct SliderCase
{
    const char* page;
    const char* caption;
    int units;
    double lo, hi, dflt;
    const char* unit;
    const char* typed;
    std::function<double(const SettingsData&)> field;
    double stored;
};

inline void CheckSlider(const SliderCase& c)
{
    SCOPED_TRACE(juce::String(c.page) + " / " + c.caption + (c.units ? " (in)" : " (mm)"));
    SettingsData copy = Defaults(c.units);
    PageHost host(copy, c.page);
    auto* s = Find<MySlider>(host.Page(), c.caption);
    ASSERT_NE(nullptr, s);
    EXPECT_NEAR(c.lo, s->GetMinimum(), 1e-9);
    EXPECT_NEAR(c.hi, s->GetMaximum(), 1e-9);
    EXPECT_NEAR(c.dflt, s->GetDefault(), 1e-9);
    EXPECT_EQ(juce::String::fromUTF8(c.unit), s->GetUnitLabel()->getText());
    Type(*s, c.typed);
    EXPECT_NEAR(c.stored, c.field(copy), 1e-9);
}
}
