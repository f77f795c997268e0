#include "ImportPcb.h"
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

bool StartPcbImport(PcbKind kind, const juce::File& file, Interpreter::LineListCls* target)
{
    const juce::String path = file.getFullPathName();
    if (kind == PcbKind::Gerber)
    {
        Gerber2GCodeThread::Instance().SetTarget(target);
        return StartGerberImport(ImportGerberOptions::FromSettings(path));
    }
    ImportNCDrillOptions options = ImportNCDrillOptions::FromSettings(path);
    NCDrill2GCode detect;
    detect.SetDetectOnly(true);
    detect.Convert(options);
    options.Metric = detect.IsMetric();
    options.KeepLeadingZeros = detect.GetKeepLeadingZeros();
    options.KeepTrailingZeros = detect.GetKeepTrailingZeros();
    options.IntegerDigits = detect.GetIntegerDigits();
    options.DecimalDigits = detect.GetDecimalDigits();
    NCDrill2GCodeThread::Instance().SetTarget(target);
    return StartNCDrillImport(options);
}

void EndPcbImport(PcbKind kind)
{
    if (kind == PcbKind::Gerber) Gerber2GCodeThread::Instance().SetTarget(nullptr);
    if (kind == PcbKind::Drill) NCDrill2GCodeThread::Instance().SetTarget(nullptr);
}
}
