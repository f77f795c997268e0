/*
 * Turns a path into the reason it cannot be read, and that reason into the line the user sees. The
 * checks run from cheap to costly: a named path, stat, the kind of file, then a trial open that is
 * closed at once. The first failure decides the text, and an empty result means the open succeeded
 * at that moment, so a later open can still fail.
 */
#include "command/file/OpenRefusal.h"
#include "core/FileUtil.h"
#include "core/TranslationTable.h"
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using Translation::Tr;

namespace OpenRefusal
{
juce::String WhyNot(const juce::File& file, bool* exists)
{
    // Cleared first so that each early return leaves it false; a stat refused with EACCES also
    // reports false.
    if (exists != nullptr) *exists = false;
    const std::string path = file.getFullPathName().toStdString();
    if (path.empty()) return Tr("no file is named");
    struct stat st {};
    // stat follows symbolic links, so a link is judged by its target and a dangling one gives
    // ENOENT.
    if (::stat(path.c_str(), &st) != 0)
    {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        switch (error)
        {
            case ENOENT: case ENOTDIR: return Tr("there is no such file");
            case ENAMETOOLONG:
                return Tr("its name is too long for a file name") + " (" + juce::String((juce::int64) path.size()) + " "
                       + Tr("bytes") + ")";
            case ELOOP: return Tr("its path holds a loop of symbolic links");
            case EACCES: return Tr("a folder on its path may not be searched") + ": " + juce::String(std::strerror(error));
            default: return Tr("it cannot be reached") + ": " + juce::String(std::strerror(error));
        }
    }
    if (exists != nullptr) *exists = true;
    if (S_ISDIR(st.st_mode)) return Tr("it is a folder, not a file");
    // A FIFO or a device would hold its reader until a writer comes.
    const std::string kind = FileUtil::NonRegularKind(path);
    if (!kind.empty()) return "it is " + juce::String(kind) + ", not a regular file";
    std::string why;
    const int fd = FileUtil::OpenRegularForReading(path, why);
    if (fd < 0) return Tr("it may not be read") + ": " + juce::String(why);
    ::close(fd);
    return {};
}

juce::String Shown(const juce::String& path)
{
    constexpr int longest = 300;
    if (path.length() <= longest) return path;
    // A path of 1000 characters gives its first 120, "...", its last 60 and " (1000 characters)";
    // one of exactly 300 stays whole.
    return path.substring(0, 120) + "..." + path.substring(path.length() - 60) + " (" + juce::String(path.length())
           + " " + Tr("characters") + ")";
}

juce::String Text(const juce::String& path, const juce::String& origin, const juce::String& why)
{
    return "Not opened: " + Shown(path) + (origin.isEmpty() ? juce::String() : " (" + origin + ")") + ": " + why + ".";
}
}
