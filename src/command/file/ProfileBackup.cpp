#include "command/file/ProfileBackup.h"
#include "core/FileUtil.h"

namespace ProfileBackup
{
namespace
{
constexpr int level = 9;

// Reads the whole file first: an entry the zip writer reads itself would go
// in empty or cut short, without a word, when the read fails.
bool AddFile(juce::ZipFile::Builder& zip, const juce::File& file, const juce::String& name, juce::String& error)
{
    // Only a regular file is read: a FIFO in the profile would hold the backup.
    std::string bytes, why;
    if (!FileUtil::ReadRegularFile(file.getFullPathName().toStdString(), bytes, why))
    {
        error = "The backup was not written: " + file.getFullPathName() + " cannot be read ("
              + juce::String::fromUTF8(why.c_str()) + ").";
        return false;
    }
    juce::MemoryBlock data(bytes.data(), bytes.size());
    zip.addEntry(new juce::MemoryInputStream(data, true), level, name, file.getLastModificationTime());
    return true;
}

void AddText(juce::ZipFile::Builder& zip, const juce::String& text, const juce::String& name)
{
    auto* stream = new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
    zip.addEntry(stream, level, name, juce::Time::getCurrentTime());
}
}

bool Write(const Contents& contents, const juce::File& target, juce::String& error, double* progress)
{
    juce::ZipFile::Builder zip;
    if (contents.profileFolder.isDirectory())
        for (const juce::DirectoryEntry& entry : juce::RangedDirectoryIterator(contents.profileFolder, true, "*",
                                                                                juce::File::findFiles))
        {
            const juce::File file = entry.getFile();
            // A backup being written inside the profile must not hold itself.
            if (file == target) continue;
            if (!AddFile(zip, file, file.getRelativePathFrom(contents.profileFolder).replaceCharacter('\\', '/'), error))
                return false;
        }
    if (contents.programFile.existsAsFile()
        && !AddFile(zip, contents.programFile, "Data/Src/" + contents.programFile.getFileName(), error))
        return false;
    AddText(zip, contents.programText, "Data/gcode.txt");
    for (int i = 0; i < contents.generated.size(); ++i)
        AddText(zip, contents.generated.getAllValues()[i], contents.generated.getAllKeys()[i]);

    // Made whole in memory and written beside the target, which is replaced
    // only once every byte and the close went well.
    juce::MemoryOutputStream out;
    if (!zip.writeToStream(out, progress))
    {
        error = "The backup could not be made.";
        return false;
    }
    if (!FileUtil::ReplaceFileContent(target.getFullPathName().toStdString(), out.getData(), out.getDataSize()))
    {
        error = "The backup could not be written completely to " + target.getFullPathName() + "; "
              + (target.existsAsFile() ? "the file there is as it was." : "nothing was saved.");
        return false;
    }
    return true;
}
}
