// What kind of file a name is, and the file dialog every file command uses.
#include "command/file/FileTypes.h"
#include "command/dispatch/CommandInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct TypeExtensions
{
    int type;
    const char* extensions;  // ";"-separated, lower case, with the dot
};

const TypeExtensions typeTable[] = {
    { FileTypes::FileDXF, ".dxf" },
    { FileTypes::FileHPGL, ".plt;.plo;.hg;.hgl;.hpg;.hpgl;.hpgl2" },
    { FileTypes::FileGerber, ".gbr;.grb;.gko;.gm1;.gbo;.gbs;.gbp;.gto;.gts;.gtp;.top;.bot;.cmp;.sol;.plc;.pls;.stc;"
                           ".sts;.smc;.sms;.ssc;.sss;.gbl;.gtl" },
    { FileTypes::FileNCDrill, ".drl;.drd;.ncd" },
    { FileTypes::FileCSV, ".csv" },
    { FileTypes::FileSettings, ".settings" },
};

struct BrowseKind
{
    int kind;
    const char* extension;
    const char* filter;
};

// The first pair of a filter is the one a dialog starts with: the program and
// import types come first, every file last, as a choice.
const BrowseKind browseKinds[] = {
    { 0, "",
      "G-Code Files|*.nc;*.tap;*.cnc;*.iso;*.gcode;*.ncf;*.txt|DXF Files|*.dxf|PLT/HPGL Files|*.plt;*.plo;"
      "*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2|Gerber Files|*.gbr;*.gbl;*.gtl;*.gko;*.grb;*.cmp;*.sol;*.plc;*.pls;*.stc;*.sts;"
      "*.smc;*.sms;*.ssc;*.sss|NC Drill Files|*.ncd;*.nc;*.drl;*.drd|CSV Files|*.csv|All Files|*" },
    { 1, ".nc", "G-Code Files|*.nc;*.tap;*.cnc;*.iso;*.gcode;*.ncf;*.txt|All Files|*" },
    { 2, ".dxf", "DXF Files|*.dxf|All Files|*" },
    { 3, ".plt", "PLT/HPGL Files|*.plt;*.plo;*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2|All Files|*" },
    { 4, ".gbr",
      "Gerber Files|*.gbr;*.gbl;*.gtl;*.gko;*.grb;*.cmp;*.sol;*.plc;*.pls;*.stc;*.sts;*.smc;*.sms;*.ssc;*.sss|"
      "All Files|*" },
    { 5, ".ncd", "NC Drill Files|*.ncd;*.nc;*.drl;*.drd;*.txt|All Files|*" },
    { 6, ".csv", "CSV Files|*.csv|All Files|*" },
    { 1001, ".settings", "Settings Files|*.settings|All Files|*" },
};

const BrowseKind& FindKind(int kind)
{
    for (const BrowseKind& k : browseKinds)
        if (k.kind == kind) return k;
    return browseKinds[0];
}

// The framework's chooser takes one pattern list, not description|patterns
// pairs: the native dialog gets every pattern of the kind, the first pair's
// first, which the chooser offers as its selection.
juce::String PatternsOf(const juce::String& filter)
{
    juce::StringArray patterns;
    for (const FileTypes::Choice& c : FileTypes::ChoicesOf(filter))
        if (!patterns.contains(c.patterns)) patterns.add(c.patterns);
    return patterns.joinIntoString(";");
}

// The filters live in a base of their own, built before the browser and gone
// after it: the browser's scanning thread reads the filter it was given.
struct FilterList
{
    juce::OwnedArray<juce::WildcardFileFilter> filters;
};

// The program's own open dialog: the framework's browser takes one pattern
// list, so the kind's types are offered in a box beside the file name (the
// look and feel lays out the child named "fileTypes" there).
class TypedFileBrowser : private FilterList, public juce::FileBrowserComponent
{
public:
    TypedFileBrowser(const juce::File& start, const juce::String& filter)
        : juce::FileBrowserComponent(openMode | canSelectFiles, start, nullptr, nullptr)
    {
        for (const FileTypes::Choice& c : FileTypes::ChoicesOf(filter))
        {
            filters.add(new juce::WildcardFileFilter(c.patterns, "*", c.description));
            types.addItem(Translation::Tr(c.description), filters.size());
        }
        types.setComponentID("fileTypes");
        types.setTitle(Translation::Tr("File type"));
        types.onChange = [this] {
            const int i = types.getSelectedItemIndex();
            if (i >= 0) setFileFilter(filters[i]);
        };
        addAndMakeVisible(types);
        types.setSelectedItemIndex(0, juce::sendNotificationSync);
    }

private:
    juce::ComboBox types;
};

juce::File BrowseToOpen(const juce::File& start, const juce::String& filter)
{
    TypedFileBrowser browser(start, filter);
    juce::FileChooserDialogBox box(Translation::Tr("Open"), {}, browser, false,
                                   browser.findColour(juce::AlertWindow::backgroundColourId));
    if (box.show() && browser.getNumSelectedFiles() > 0) return browser.getSelectedFile(0);
    return {};
}
}

std::vector<FileTypes::Choice> FileTypes::ChoicesOf(const juce::String& filter)
{
    juce::StringArray parts;
    parts.addTokens(filter, "|", "");
    std::vector<Choice> choices;
    for (int i = 0; i + 1 < parts.size(); i += 2) choices.push_back({ parts[i], parts[i + 1] });
    return choices;
}

int FileTypes::GetFileType(const juce::File& file)
{
    const juce::String extension = file.getFileExtension().toLowerCase();
    if (extension.isEmpty()) return FileGCode;
    for (const TypeExtensions& t : typeTable)
    {
        juce::StringArray list;
        list.addTokens(t.extensions, ";", "");
        if (list.contains(extension)) return t.type;
    }
    return FileGCode;
}

juce::String FileTypes::GetBrowseFilter(int kind)
{
    return FindKind(kind).filter;
}

juce::String FileTypes::GetDefaultExtension(int kind)
{
    return FindKind(kind).extension;
}

juce::File FileTypes::WithDefaultExtension(const juce::File& chosen, int kind)
{
    if (chosen.getFileName().containsChar('.')) return chosen;
    return chosen.getSiblingFile(chosen.getFileName() + GetDefaultExtension(kind));
}

juce::File FileTypes::BrowseFile(int kind, const juce::File& initial, bool save)
{
    MainWindowControl* window = MainWindowControlInstance;
    const bool wasBusy = window != nullptr && window->IsBusy();
    if (window != nullptr) window->SetBusy(true);

    juce::File start = initial;
    if (start == juce::File() || !start.exists())
    {
        const juce::String last(SettingsDataInstance.fileLastOpen);
        const juce::File lastFolder =
            juce::File::isAbsolutePath(last) ? juce::File(last).getParentDirectory() : juce::File();
        start = lastFolder.isDirectory() ? lastFolder : juce::File::getCurrentWorkingDirectory();
    }
    const bool native = SettingsDataInstance.displayDialogNative != 0;
    const juce::String patterns = native ? PatternsOf(GetBrowseFilter(kind)) : juce::String("*");

    juce::File result;
    if (save)
    {
        // The proposed name is the extension alone, in the start folder.
        const juce::File folder = start.isDirectory() ? start : start.getParentDirectory();
        juce::FileChooser chooser("Save", folder.getChildFile(GetDefaultExtension(kind)), patterns, native);
        if (chooser.browseForFileToSave(true)) result = WithDefaultExtension(chooser.getResult(), kind);
    }
    else if (native)
    {
        juce::FileChooser chooser("Open", start, patterns, native);
        if (chooser.browseForFileToOpen()) result = chooser.getResult();
    }
    else
        result = BrowseToOpen(start, GetBrowseFilter(kind));
    if (window != nullptr) window->SetBusy(wasBusy);
    return result;
}
