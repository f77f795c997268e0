/*
 * Turns menu paths into script files and converts between their bytes and text. Read fetches the
 * bytes and passes them to Decode; Write passes the text through Encode and replaces the file's
 * content. Decode leaves carriage returns in, so a text that was written and read back has CR LF
 * line ends.
 */
#include "command/scripts/ScriptFiles.h"
#include "core/FileUtil.h"

namespace ScriptFiles
{
juce::String FileNameOf(const juce::String& path)
{
    // "Machine/Home" becomes "Machine.Home" and then "_Home.gcode". Slashes must turn into points
    // before the removal below, which would delete them and run the names together. The mapping is
    // not unique: "A B" and "A_B" share one file.
    juce::String name = path.trimCharactersAtStart("/");
    name = name.replaceCharacter('/', '.').replaceCharacter(' ', '_');
    name = name.removeCharacters("\\/:*?\"<>|[]()^#%&!@+={}'~");
    name = name.replace("Machine.", "_");
    return name + ".gcode";
}

juce::File FileOf(const juce::File& profileFolder, const juce::String& path)
{
    return profileFolder.getChildFile("Scripts").getChildFile(FileNameOf(path));
}

juce::String Decode(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    const size_t size = bytes.getSize();
    if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
    {
        // An odd trailing byte is half a character: it is dropped, never read past.
        const bool bigEndian = data[0] == 0xFE;
        std::u16string units;
        units.reserve((size - 2) / 2);
        for (size_t i = 2; i + 1 < size; i += 2)
            units.push_back(bigEndian ? (char16_t) ((data[i] << 8) | data[i + 1])
                                      : (char16_t) ((data[i + 1] << 8) | data[i]));
        // The pointer constructor takes no length and reads up to a zero, so the terminator is
        // needed; a zero character inside the file ends the text there.
        units.push_back(0);
        return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(units.data())));
    }
    size_t start = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) start = 3;
    return juce::String::fromUTF8(reinterpret_cast<const char*>(data) + start, (int) (size - start));
}

ReadResult Read(const juce::File& file)
{
    if (!file.existsAsFile()) return {};
    // Only a regular file is read: a FIFO in a script's place would hold the
    // message thread for ever.
    std::string bytes, why;
    if (!FileUtil::ReadRegularFile(file.getFullPathName().toStdString(), bytes, why))
        return { ReadState::Unreadable, {}, juce::String::fromUTF8(why.c_str()) };
    return { ReadState::Read, Decode(juce::MemoryBlock(bytes.data(), bytes.size())), {} };
}

std::string Encode(const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8)
    {
        // Expects bare line feeds: a carriage return already in the text is kept and gets a second
        // one beside it.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool Write(const juce::File& file, const juce::String& text, bool overwrite, juce::String* error)
{
    auto fail = [&](const juce::String& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (!overwrite && file.existsAsFile()) return true;
    const juce::File folder = file.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return fail("The folder " + folder.getFullPathName() + " cannot be created");
    // existsAsFile is false for a folder, so one in the file's place gets this far even when
    // `overwrite` is false.
    if (file.isDirectory()) return fail("A folder stands in place of " + file.getFullPathName());
    const std::string bytes = Encode(text);
    if (!FileUtil::ReplaceFileContent(file.getFullPathName().toStdString(), bytes.data(), bytes.size()))
        return fail("The file " + file.getFullPathName() + " cannot be written");
    return true;
}
}
