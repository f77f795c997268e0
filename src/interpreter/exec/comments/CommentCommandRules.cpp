/*
 * Turns the names that a program writes in its comments into full paths and decides whether they
 * may be used. Each whitelist test splits the setting with SplitCommandLine, resolves the entries
 * with the same function as the name being judged, and compares whole paths. Log and probe names
 * go through ResolveDataFile instead, which confines them to a folder. A null juce::File is the
 * common answer for a name that gives no usable path.
 */
#include "interpreter/exec/comments/CommentCommandRules.h"
#include "interpreter/state/InterpSettings.h"
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace Interpreter
{
namespace
{
// White space separates even when `separators` is empty. The zero test is needed because strchr
// also finds the terminating zero, so a zero byte would otherwise split the text.
bool IsSeparator(char c, const char* separators)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || (c != 0 && std::strchr(separators, c) != nullptr);
}

// Folders can carry the execute permission too, so access alone would not do.
bool IsExecutableFile(const juce::File& f)
{
    return f.existsAsFile() && ::access(f.getFullPathName().toRawUTF8(), X_OK) == 0;
}
}

std::vector<std::string> CommentCommandRules::SplitCommandLine(const std::string& text, const char* separators,
                                                               size_t* firstEnd)
{
    std::vector<std::string> tokens;
    if (firstEnd != nullptr) *firstEnd = 0;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && IsSeparator(text[i], separators)) ++i;
        if (i >= text.size()) break;
        std::string token;
        bool quoted = false;
        // Separators inside quotes are kept, and a quote left open runs to the end of the text.
        for (; i < text.size() && (quoted || !IsSeparator(text[i], separators)); ++i)
        {
            if (text[i] == '"') quoted = !quoted;
            else token += text[i];
        }
        // The offset counts the dropped quotes: for "my tool" -x it is 9, so a caller can put the
        // resolved path in front of text.substr(9), the arguments as written.
        if (tokens.empty() && firstEnd != nullptr) *firstEnd = i;
        tokens.push_back(token);
    }
    return tokens;
}

juce::File CommentCommandRules::ResolveProgram(const juce::String& name, const juce::File& base,
                                               const juce::String& searchPath)
{
    if (name.isEmpty()) return {};
    if (name.containsChar('/'))
    {
        // Taken as written: unlike the PATH search below, this branch does not test that the file
        // exists.
        if (name.startsWithChar('/')) return juce::File(name);
        return base == juce::File() ? juce::File() : base.getChildFile(name);
    }
    juce::StringArray folders;
    folders.addTokens(searchPath, ":", "");
    for (const juce::String& folder : folders)
    {
        // Only absolute folders: an empty or relative PATH entry would make the
        // answer depend on the working folder.
        if (!folder.startsWithChar('/')) continue;
        const juce::File candidate = juce::File(folder).getChildFile(name);
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

bool CommentCommandRules::IsWhitelisted(const juce::File& program, const juce::String& whitelist,
                                        const juce::File& base, const juce::String& searchPath)
{
    // An entry that cannot be resolved is a null file too and would compare equal to a null
    // program.
    if (program == juce::File()) return false;
    for (const std::string& entry : SplitCommandLine(whitelist.toStdString(), ",;"))
        if (ResolveProgram(juce::String::fromUTF8(entry.c_str()), base, searchPath) == program) return true;
    return false;
}

juce::File CommentCommandRules::ResolveInclude(const juce::String& name, const juce::File& base)
{
    if (name.isEmpty()) return {};
    if (!juce::File::isAbsolutePath(name) && base == juce::File()) return {};
    const juce::File file = juce::File::isAbsolutePath(name) ? juce::File(name) : base.getChildFile(name);
    // The file itself, however it is reached: a link, "..".
    std::error_code ec;
    // Links are followed in the part of the path that exists and the rest is only normalised, so a
    // missing file gives a path, not an error.
    const std::filesystem::path real = std::filesystem::weakly_canonical(file.getFullPathName().toStdString(), ec);
    if (ec) return {};
    return juce::File(juce::String(real.string()));
}

bool CommentCommandRules::IsIncludeWhitelisted(const juce::File& file, const juce::String& whitelist,
                                               const juce::File& base)
{
    if (file == juce::File()) return false;
    for (const std::string& entry : SplitCommandLine(whitelist.toStdString(), ",;"))
        if (ResolveInclude(juce::String::fromUTF8(entry.c_str()), base) == file) return true;
    return false;
}

juce::File CommentCommandRules::ResolveDataFile(const juce::String& name, const juce::File& folder)
{
    const juce::String trimmed = name.trim();
    if (trimmed.isEmpty() || folder == juce::File()) return {};
    const juce::File file = juce::File::isAbsolutePath(trimmed) ? juce::File(trimmed) : folder.getChildFile(trimmed);
    // Compares path text only, so links need the loop below. That loop relies on this test:
    // walking up from a file outside would never meet `folder`.
    if (!file.isAChildOf(folder)) return {};
    // A link inside the folder could lead anywhere.
    for (juce::File f = file; f != folder; f = f.getParentDirectory())
        if (f.isSymbolicLink()) return {};
    return file;
}

juce::File CommentCommandRules::ProfileFolder()
{
    const juce::String folder(InterpSettings::Current().profilesFolder);
    const juce::String name(InterpSettings::Current().profileName);
    // The two settings are joined without a separator, so profilesFolder has to end in one: "/p/"
    // and "mill" give "/p/mill".
    if (name.isEmpty() || !juce::File::isAbsolutePath(folder + name)) return {};
    return juce::File(folder + name);
}

juce::File CommentCommandRules::LogFolder()
{
    const juce::File profile = ProfileFolder();
    return profile == juce::File() ? juce::File() : profile.getChildFile("Logs");
}

juce::String CommentCommandRules::Whitelist()
{
    return juce::String(InterpSettings::Current().gcodeExecWhitelist);
}

juce::String CommentCommandRules::SearchPath()
{
    return juce::SystemStats::getEnvironmentVariable("PATH", {});
}
}
