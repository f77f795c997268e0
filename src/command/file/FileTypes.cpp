// What kind of file a name is, and the file dialog every file command uses.
#include "command/file/FileTypes.h"
#include "command/dispatch/CommandInstances.h"
#include "core/SettingsData.h"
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

const BrowseKind browseKinds[] = {
    { 0, "",
      "All Files|*|G-Code Files|*.nc;*.tap;*.cnc;*.iso;*.gcode;*.ncf;*.txt|DXF Files|*.dxf|PLT/HPGL Files|*.plt;*.plo;"
      "*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2|Gerber Files|*.gbr;*.gbl;*.gtl;*.gko;*.grb;*.cmp;*.sol;*.plc;*.pls;*.stc;*.sts;"
      "*.smc;*.sms;*.ssc;*.sss|NC Drill Files|*.ncd;*.nc;*.drl;*.drd|CSV Files|*.csv" },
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
    juce::StringArray parts;
    parts.addTokens(filter, "|", "");
    juce::StringArray patterns;
    for (int i = 1; i < parts.size(); i += 2)
        if (!patterns.contains(parts[i])) patterns.add(parts[i]);
    return patterns.joinIntoString(";");
}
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
    else
    {
        juce::FileChooser chooser("Open", start, patterns, native);
        if (chooser.browseForFileToOpen()) result = chooser.getResult();
    }
    if (window != nullptr) window->SetBusy(wasBusy);
    return result;
}
