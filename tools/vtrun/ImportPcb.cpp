/*
 * Maps a board file's extension to an importer kind, then starts that importer with options taken
 * from the global settings record, which must be loaded by then.
 */
#include "ImportPcb.h"
#include "core/CoreInstances.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/drill/NCDrill2GCodeThread.h"
#include "import/gerber/Gerber2GCodeThread.h"

namespace vtrun
{
PcbKind PcbFileKind(const juce::File& file)
{
    // Letter case does not matter to hasFileExtension.
    if (file.hasFileExtension("gbr;grb;gko;gm1;gbo;gbs;gbp;gto;gts;gtp;top;bot;cmp;sol;plc;pls;stc;sts;smc;sms;ssc;sss;gbl;gtl"))
        return PcbKind::Gerber;
    if (file.hasFileExtension("drl;drd;ncd")) return PcbKind::Drill;
    return PcbKind::None;
}

// Each kind but Gerber takes the drill path, so callers must rule out None first.
bool StartPcbImport(PcbKind kind, const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    if (kind == PcbKind::Gerber)
    {
        ImportGerberOptions options = ImportGerberOptions::From(SettingsDataInstance);
        options.FileName = path;
        return StartGerberImport(options);
    }
    ImportNCDrillOptions options = ImportNCDrillOptions::From(SettingsDataInstance);
    options.FileName = path;
    // DetectFormat is given only the options, so FileName has to be set before it.
    NCDrill2GCode::DetectFormat(options);
    return StartNCDrillImport(options);
}
}
