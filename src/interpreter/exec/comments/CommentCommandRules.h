#pragma once
// Where the comment commands of a program may write files and which programs
// they may start. A program names them in plain text ("(logopen,x.txt)",
// "(exec,tool --flag)"), so every name is first turned into one full,
// normalised path, the rules judge that path, and the path is what the comment
// record then carries to the motion engine:
//
//  - Log and probe files live in the log folder, the profile's "Logs" folder.
//    A relative name is taken from there; a name that leads anywhere else
//    (an absolute path, "..", a symbolic link inside the folder) is refused.
//    So a program cannot truncate the profile's own files or any other file.
//  - A program is started only when one entry of the whitelist (the setting
//    gcodeExecWhitelist) names the very same file. A name without "/" is
//    looked for in the absolute folders of PATH, as the start would; a
//    relative path is taken from the profile folder. Entries are resolved the
//    same way and compared whole, so "sh" never passes for "bash", nor
//    "/tmp/x/bash" for "bash".
//  - A script of a program evaluates another file (Include) only when one
//    entry of the same whitelist names that very file: an absolute path, or
//    one taken from the profile folder, with links and ".." followed on both
//    sides. Evaluated code is as powerful as a started program.
//
// Texts are the program's bytes (Windows-1252); paths are juce::File.
// Stateless; callable from any thread (the settings are only read).

#include <juce_core/juce_core.h>
#include <string>
#include <vector>

namespace Interpreter
{
class CommentCommandRules
{
public:
    /// Splits `text` at white space and at any byte of `separators`, keeping
    /// double-quoted parts together (the quotes are dropped). `firstEnd`, when
    /// given, receives the offset just after the first token (0 when none).
    static std::vector<std::string> SplitCommandLine(const std::string& text, const char* separators = "",
                                                     size_t* firstEnd = nullptr);

    /// The full path of the program `name` (see above); a null file when the
    /// name is empty or cannot be found on the search path.
    static juce::File ResolveProgram(const juce::String& name, const juce::File& base,
                                     const juce::String& searchPath);

    /// Whether an entry of `whitelist` (separated by white space, "," or ";",
    /// quotes allowed) resolves to `program`, which must not be a null file.
    static bool IsWhitelisted(const juce::File& program, const juce::String& whitelist, const juce::File& base,
                              const juce::String& searchPath);

    /// The script file an Include of `name` means (see above); a null file
    /// when the name is empty, or relative while there is no `base`.
    static juce::File ResolveInclude(const juce::String& name, const juce::File& base);
    /// Whether an entry of `whitelist` resolves, as ResolveInclude does, to
    /// `file`, which must not be a null file.
    static bool IsIncludeWhitelisted(const juce::File& file, const juce::String& whitelist, const juce::File& base);

    /// The log or probe file that `name` means inside `folder`; a null file
    /// when the name is empty or leads outside the folder.
    static juce::File ResolveDataFile(const juce::String& name, const juce::File& folder);

    /// From the settings record: the profile folder and its "Logs" folder
    /// (null files while no profile is known), the whitelist, and PATH.
    static juce::File ProfileFolder();
    static juce::File LogFolder();
    static juce::String Whitelist();
    static juce::String SearchPath();
};
}
