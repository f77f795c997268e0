#pragma once
// The settings page registry. Every page class registers itself with one
// static SettingsPageListStore<T> next to it; the dialog lists the
// registrations in caption order (leading digits give the order, a colon
// makes a sub-page) and asks an entry to build the page the user selects.
//
// Contract: a registration inserts itself when constructed and removes itself
// when destroyed; the list does not own its entries. Create returns a new
// page the caller owns.
//
// Threads: main thread only (static initialisation, the open dialog, exit).
#include <juce_core/juce_core.h>
#include <vector>

class Form_Settings;
class Form_SettingsBase;

class SettingsPageList
{
public:
    explicit SettingsPageList(const juce::String& caption);
    virtual ~SettingsPageList();
    SettingsPageList(const SettingsPageList&) = delete;
    SettingsPageList& operator=(const SettingsPageList&) = delete;

    virtual Form_SettingsBase* Create(Form_Settings* dialog) = 0;
    const juce::String& GetCaption() const { return caption; }

    /// Every registration, ascending by caption. Made on first use, so
    /// registrations from any translation unit find it ready.
    static std::vector<SettingsPageList*>& GetPages();

private:
    const juce::String caption;
};

template <class T>
class SettingsPageListStore : public SettingsPageList
{
public:
    explicit SettingsPageListStore(const juce::String& caption) : SettingsPageList(caption) {}
    Form_SettingsBase* Create(Form_Settings* dialog) override { return new T(dialog); }
};
