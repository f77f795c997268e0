// "Keys.txt" reading: any text is read without fault, and every binding read
// is written as a line that reads back as the same binding (for paths and MDI
// texts that the line format can hold: MDI texts with quotes and backslashes
// are escaped when written, so only line ends are beyond it).
#include "FuzzSupport.h"
#include "command/file/KeysFile.h"
#include "core/CodePage.h"

namespace
{
bool Writable(const juce::String& path, const KeyBinding& b)
{
    return !path.containsAnyOf("=\"\r\n") && !b.mdiText.containsAnyOf("\r\n") && b.keyCode >= 0;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const Fuzz::Input in(data, size);
    KeysFile::KeyMap map;
    // Decoded as KeysFile::Load decodes the file's bytes.
    KeysFile::Parse(CodePage::BytesToStringCurrent(in.chars(), (int) in.size()), map);
    for (const auto& entry : map)
    {
        if (!Writable(entry.first, entry.second)) continue;
        KeysFile::KeyMap again;
        KeysFile::Parse(KeysFile::LineOf(entry.first, entry.second), again);
        Fuzz::Check(again.size() == 1 && again.count(entry.first) == 1, "a written line does not read back as one binding");
        const KeyBinding& b = again.at(entry.first);
        Fuzz::Check(b.keyCode == entry.second.keyCode, "key code changed through writing");
        Fuzz::Check(b.inputPin == entry.second.inputPin, "input pin changed through writing");
        Fuzz::Check(b.mdiText == entry.second.mdiText, "MDI text changed through writing");
    }
    return 0;
}
