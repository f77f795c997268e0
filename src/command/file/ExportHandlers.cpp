// The exports of the loaded program ("File/Export/..."): G-code written at
// once, DXF and CSV through their exporters, always through a temporary file.
#include "command/file/ExportHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/file/FileTypes.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "import/GCode2CSV.h"
#include "import/GCode2Dxf.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

using Translation::Tr;

namespace
{
// Called on the exporter's thread; the user hears of a failure on the
// message thread (the exporter has logged why).
void ExportDone(bool ok)
{
    if (ok) return;
    juce::MessageManager::callAsync([] {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Export"),
                                               Tr("The export could not be written; the log says why."), Tr("OK"));
    });
}

void ShowWarning(const juce::String& title, const juce::String& text)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) return;
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr(title.toRawUTF8()), text,
                                           Tr("OK"));
}
}

void ExportHandlers::Export(int kind)
{
    if (Command::IsMachineBusy()) return;
    if (GCode_LoaderInstance == nullptr || !GCode_LoaderInstance->IsLoaded())
    {
        command.RefreshAll();
        return;
    }
    const juce::File file = FileTypes::BrowseFile(kind, juce::File(), true);
    if (file == juce::File() || Command::IsMachineBusy()) return;
    juce::String error;
    if (!ExportTo(kind, file, error)) ShowWarning("Export", error);
}

bool ExportHandlers::ExportTo(int kind, const juce::File& chosen, juce::String& error)
{
    const juce::File target = FileTypes::WithDefaultExtension(chosen, kind);
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr)
    {
        error = "There is no program to export.";
        return false;
    }
    switch (kind)
    {
        case 1:
            // Written beside the target and renamed over it: a failed write
            // never costs the user an older file of that name.
            if (store->SaveToFile(target.getFullPathName().toWideCharPointer()) != 0)
            {
                error = "The program could not be written to " + target.getFullPathName() + ".";
                return false;
            }
            return true;
        case 2: StartGCode2DxfExport(target, &ExportDone); return true;
        case 6: StartGCode2CSVExport(target, &ExportDone); return true;
        default: error = "Unknown export kind."; return false;
    }
}

void ExportHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::ExportGCode, [this](const CommandCall&) { Export(1); });
    t.Add(C::ExportDXF, [this](const CommandCall&) { Export(2); });
    t.Add(C::ExportCSV, [this](const CommandCall&) { Export(6); });
}
