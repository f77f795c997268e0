// The state view's panel files ("State1.txt" .. "State5.txt"): any text is
// read without fault; every problem names a line of the file.
#include "FuzzSupport.h"
#include "gui/panels/PanelFile.h"
#include "core/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    juce::StringArray lines;
    // Decoded as the file reader decodes it.
    const Fuzz::Input in(data, size);
    lines.addLines(CodePage::FileBytesToString(in.data(), in.size()));
    PanelFile file;
    file.Parse(lines, "State1.txt");
    for (const PanelFile::Problem& p : file.problems)
        Fuzz::Check(p.line >= 1 && p.line <= lines.size() && p.text.isNotEmpty(), "a problem names no line of the file");
    for (const PanelFile::Item& item : file.items)
        Fuzz::Check(item.kind >= PanelFile::Item::Separator && item.kind <= PanelFile::Item::Expr, "an item of no kind");
    for (int i = 0; i < lines.size() && i < 64; ++i)
        for (const juce::String& token : PanelFile::Tokenise(lines[i])) (void) PanelFile::Unquote(token);
    return 0;
}
