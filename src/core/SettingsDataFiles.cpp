// The settings keys that live outside the fixed record: the kinematics
// parameters, the MDI history, and whole-store copies to and from other files.
#include "core/SettingsData.h"
#include "core/AppServices.h"
#include "core/MySettings.h"
#include "core/QuotedText.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
juce::String Utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), (int) text.size());
}

// A stored double: a missing key, text that is not a number, or nan/inf give
// the default, so a damaged file never puts a non-finite value in a geometry.
double ReadParam(const MySettings* store, const juce::String& key, double dflt)
{
    if (store == nullptr || ! store->containsKey(key)) return dflt;
    const juce::String text = store->getValue(key).trim();
    if (! text.containsOnly("0123456789+-.eE") || ! text.containsAnyOf("0123456789")) return dflt;
    const double v = text.getDoubleValue();
    return std::isfinite(v) ? v : dflt;
}

// Splits at '|' outside double quotes.
std::vector<juce::String> SplitAtBar(const juce::String& text)
{
    return QuotedText::Split(text, "|");
}

juce::File FileOf(const wchar_t* path)
{
    const juce::String text(path);
    return juce::File::isAbsolutePath(text) ? juce::File(text)
                                            : juce::File::getCurrentWorkingDirectory().getChildFile(text);
}

bool IsDecimal(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("0123456789");
}

// A stored line that begins with "//". A command line was stored as its text,
// "|" and the command id; it comes back only while that command still has the
// same display text. A typed line that merely begins with "//" was stored
// without an id and comes back as typed, rather than being lost.
void LoadSlashLine(MdiHistoryPanel& panel, const juce::String& stored)
{
    const std::vector<juce::String> parts = SplitAtBar(stored);
    if (parts.size() == 1 || (parts.size() == 2 && ! IsDecimal(parts[1])))
    {
        panel.AddHistoryLine(stored.toStdString());
        return;
    }
    if (parts.size() != 2) return;
    const int id = parts[1].getIntValue();
    std::string commandText;
    const juce::String name = parts[0].trimCharactersAtStart("/");
    if (id != 0 && panel.GetCommandText(id, commandText) && Utf8(commandText) == name)
        panel.AddHistoryEntry(parts[0].toStdString(), id);
}
}

void SettingsData::LoadKinematics()
{
    KinematicsCatalog* catalog = KinematicsCatalogInstance;
    if (catalog == nullptr) return;
    const MySettings* store = MySettingsInstance;
    const std::vector<KinematicsCatalog::Entry> entries = catalog->GetEntries();
    for (size_t e = 0; e < entries.size(); ++e)
    {
        std::vector<double> values = catalog->GetDefaults(e);
        const auto& params = entries[e].params;
        for (size_t p = 0; p < params.size(); ++p)
        {
            const juce::String key = "motionKinematics_" + Utf8(entries[e].name) + "_" + Utf8(params[p].name);
            const double v = ReadParam(store, key, p < values.size() ? values[p] : 0.0);
            if (p < values.size())
                values[p] = v;
            else
                values.push_back(v);
        }
        catalog->AdoptParams(e, values);
    }
}

void SettingsData::LoadMdiHistory()
{
    MdiHistoryPanel* panel = MdiHistoryPanelInstance;
    if (panel == nullptr) return;
    panel->ClearHistory();
    MySettings* store = MySettingsInstance;
    if (store == nullptr) return;
    // The store cannot hold more lines than keys: a count damaged upwards
    // costs nothing.
    const int count = std::min(store->getIntValue("mdiHistoryCount", 0), store->getAllProperties().size());
    for (int i = 0; i < count; ++i)
    {
        const juce::String s = store->getValue("mdiHistory" + juce::String(i));
        if (s.isEmpty()) continue;
        if (s.startsWith("//"))
            LoadSlashLine(*panel, s);
        else
            panel->AddHistoryLine(s.toStdString());
    }
}

void SettingsData::SaveMdiHistory()
{
    MdiHistoryPanel* panel = MdiHistoryPanelInstance;
    MySettings* store = MySettingsInstance;
    if (panel == nullptr || store == nullptr) return;
    const bool wasHeld = store->doNotSave;
    store->doNotSave = true;
    const int count = panel->GetHistoryCount();
    int stored = 0;
    for (int i = 0; i < count; ++i)
    {
        std::string text;
        int id = 0;
        if (! panel->GetHistoryLine(i, text, id)) continue;
        juce::String line = Utf8(text);
        if (id != 0) line << "|" << id;
        store->setValue("mdiHistory" + juce::String(stored++), line);
    }
    store->setValue("mdiHistoryCount", stored);
    store->doNotSave = wasHeld;
}

bool SettingsData::SaveToFile(const wchar_t* path)
{
    MySettings* store = MySettingsInstance;
    if (path == nullptr || *path == 0 || store == nullptr) return false;
    return store->SaveToFile(FileOf(path));
}

bool SettingsData::LoadFromFile(const wchar_t* path)
{
    MySettings* store = MySettingsInstance;
    if (path == nullptr || *path == 0 || store == nullptr) return false;
    return store->LoadFromFile(FileOf(path));
}
