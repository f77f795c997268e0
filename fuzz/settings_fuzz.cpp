// The settings file: the input is read by the properties store as the
// profile's settings file (from memory: the file path reads the file and
// hands its bytes to the same reader), which writes what it read as a
// document; the settings record is loaded from the store and saved back into
// it. Whatever the store writes must read back as the same properties. No
// file is touched.
//
// An input whose first byte is 0xFE is a recipe for a big file: the next two
// bytes are a count n (little end first, times 4: up to 262,140), the fourth
// a length k; the k bytes after it are written n times (at most 256 KB in
// all), then the rest once.
// So "<a>" nested tens of thousands deep is a few bytes, which the fuzzer
// finds and varies (inputs are otherwise far too small for deep nesting); a
// reader that recursed per level would run out of stack on it.
#include "FuzzSupport.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/SettingsLoadProblems.h"
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

/// A value as it reads back: line ends written as they are come back as XML
/// readers give them, a line feed; a value of blanks alone is kept whole.
juce::String AsReadBack(const juce::String& value)
{
    if (value.trim().isEmpty()) return value;
    return value.replace("\r\n", "\n").replace("\r", "\n");
}

void CheckReadsBack(const MySettings& written)
{
    const juce::MemoryBlock document = written.CreateDocument();
    MySettings again(juce::File(), "Settings");
    again.saveDelay = -1;
    Fuzz::Check(again.ReadXmlData(document.getData(), document.getSize()), "a written settings file does not read back");
    // The file lists the properties in the store's order and reading appends
    // them in the file's order, so the two sets must match entry by entry.
    const juce::StringPairArray& a = const_cast<MySettings&>(written).getAllProperties();
    const juce::StringPairArray& b = again.getAllProperties();
    Fuzz::Check(a.size() == b.size(), "written and read-back settings differ in size");
    for (int i = 0; i < a.size(); ++i)
    {
        Fuzz::Check(a.getAllKeys()[i] == b.getAllKeys()[i], "a written key read back changed");
        Fuzz::Check(AsReadBack(a.getAllValues()[i]) == b.getAllValues()[i], "a written value read back changed");
    }
}
}

namespace
{
using Pairs = std::vector<std::pair<juce::String, juce::String>>;

/// The default record saved into a store of its own, once; saving it, its
/// document is read back whole.
const std::unordered_map<juce::String, juce::String>& Defaults()
{
    static const std::unordered_map<juce::String, juce::String> defaults = [] {
        MySettings record(juce::File(), "Settings");
        record.saveDelay = -1;
        MySettings* const previous = MySettingsInstance;
        MySettingsInstance = &record;
        SettingsData::Save();
        MySettingsInstance = previous;
        CheckReadsBack(record);
        std::unordered_map<juce::String, juce::String> m;
        const juce::StringPairArray& p = record.getAllProperties();
        for (int i = 0; i < p.size(); ++i) m.emplace(p.getAllKeys()[i], p.getAllValues()[i]);
        return m;
    }();
    return defaults;
}

/// Whether the store holds a key of the record. The record reads no other
/// keys (a recent file's entry only behind the count, which is one), so
/// without one it loads as the defaults and saves as they did.
bool HoldsRecordKey(MySettings& store)
{
    const juce::StringPairArray& p = store.getAllProperties();
    for (int i = 0; i < p.size(); ++i)
        if (Defaults().count(p.getAllKeys()[i]) != 0) return true;
    return false;
}

/// The pairs of `store` that the default record does not hold as they are.
Pairs ChangedFromDefaults(MySettings& store)
{
    const auto& defaults = Defaults();
    Pairs out;
    const juce::StringPairArray& p = store.getAllProperties();
    for (int i = 0; i < p.size(); ++i)
    {
        const auto it = defaults.find(p.getAllKeys()[i]);
        if (it == defaults.end() || it->second != p.getAllValues()[i])
            out.emplace_back(p.getAllKeys()[i], p.getAllValues()[i]);
    }
    return out;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const Fuzz::Input in(data, size);
    data = in.data();
    size = in.size();
    std::string text;
    if (size >= 4 && data[0] == 0xFE)
    {
        const size_t k = std::min<size_t>(data[3], size - 4);
        // At most 256 KB: "<a>" 87,000 levels deep, and still quick to read.
        const size_t count = std::min((static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8) * 4,
                                      k == 0 ? 0 : (size_t(1) << 18) / k);
        text.reserve(count * k + size);
        for (size_t i = 0; i < count; ++i) text.append(reinterpret_cast<const char*>(data) + 4, k);
        text.append(reinterpret_cast<const char*>(data) + 4 + k, size - 4 - k);
    }
    else
        text.assign(reinterpret_cast<const char*>(data), size);

    {
        // A store without a file: nothing it does writes to the disk.
        MySettings store(juce::File(), "Settings");
        store.saveDelay = -1;
        store.loadedOk = store.ReadXmlData(text.data(), text.size());
        // What was read, written as it is: every key and value the reader
        // accepted must survive a write and a read.
        CheckReadsBack(store);

        // The record loaded from the store and saved back into it must read
        // back too. Its some 1,700 keys are mostly the defaults, whose
        // document was read back whole once; each property is an element of
        // its own, written with every character that could upset the reader
        // escaped, so the pairs this input changed or added are what is left
        // to read back. A store without a key of the record would load and
        // save as the defaults did: that round is left out.
        if (HoldsRecordKey(store))
        {
            static SettingsData before;
            before = SettingsDataInstance;
            const juce::StringArray recentBefore = RecentFilesList;
            MySettingsInstance = &store;
            SettingsData::Load();
            SettingsData::Save();
            // The save writes the values the load used: loaded again, every
            // one of them is taken as written.
            SettingsLoadProblems::Take();
            SettingsData::Load();
            const juce::StringArray again = SettingsLoadProblems::Take();
            Fuzz::Check(again.isEmpty(), "a saved setting is not taken as written when loaded again");
            MySettingsInstance = nullptr;
            MySettings changed(juce::File(), "Settings");
            changed.saveDelay = -1;
            changed.SetValues(ChangedFromDefaults(store));
            CheckReadsBack(changed);
            // The next input starts from the same record.
            SettingsDataInstance = before;
            RecentFilesList = recentBefore;
        }
    }
    return 0;
}
