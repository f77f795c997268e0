// The "Program" menu: reloading and editing the program, the G-code panel's
// navigation, searches, MDI line and bookmarks, the transformation dialogs
// with undo and reset, and the clipboard.
#include "command/program/ProgramHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "command/settings/SettingsHandOut.h"
#include "command/file/ProgramFiles.h"
#include "command/file/UnsavedProgram.h"
#include "core/TranslationTable.h"
#include "core/AppServices.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <climits>

namespace
{
// The preview follows a change of the transformation only when the settings
// ask for it: rebuilding a long program's preview takes a while.
void ReloadAfterTransformChange()
{
    if (GCode_LoaderInstance != nullptr && SettingsDataInstance.displayAutoReload1 != 0) GCode_LoaderInstance->Reload();
}

void OnPanel(void (GCodePanelControl::*call)())
{
    if (GCodePanelControlInstance != nullptr) (GCodePanelControlInstance->*call)();
}

void Step(int direction)
{
    if (GCodePanelControlInstance == nullptr || GCode_LoaderInstance == nullptr) return;
    const double length = GCode_LoaderInstance->GetTotalLength();
    if (length > 0.0) GCodePanelControlInstance->StepSimulation(direction / length);
}
}

void ProgramHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    using P = GCodePanelControl;
    const auto panel = [&t](int id, void (P::*call)()) { t.Add(id, [call](const CommandCall&) { OnPanel(call); }); };
    t.Add(C::ProgramReload, [this](const CommandCall&) { Reload(); });
    t.Add(C::ProgramEdit, [](const CommandCall&) {
        if (!Command::IsMachineBusy() && MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowEditor();
    });
    panel(C::LinesNext, &P::SelectNextLine);
    panel(C::LinesNextPage, &P::SelectNextPage);
    panel(C::LinesPrevious, &P::SelectPreviousLine);
    panel(C::LinesPreviousPage, &P::SelectPreviousPage);
    t.Add(C::LinesForward, [](const CommandCall&) { Step(1); });
    t.Add(C::LinesReverse, [](const CommandCall&) { Step(-1); });
    panel(C::FindComment, &P::SelectNextComment);
    panel(C::FindToolChange, &P::SelectNextToolChange);
    panel(C::FindSpindle, &P::SelectNextSpindleWord);
    t.Add(C::OptionalBlock, [this](const CommandCall&) { ToggleOptionalBlock(); });
    panel(C::MdiSelect, &P::FocusMDI);
    panel(C::MdiShowHistory, &P::ShowMDIHistory);
    panel(C::MdiClearHistory, &P::ClearMDIHistory);
    panel(C::BookmarkNext, &P::SelectNextBookmark);
    panel(C::BookmarkPrevious, &P::SelectPreviousBookmark);
    panel(C::BookmarkAll, &P::SelectAllBookmarks);
    panel(C::BookmarkToggle, &P::ToggleBookmarks);
    panel(C::BookmarkClear, &P::ClearBookmarks);
    panel(C::BookmarkToolBlock, &P::BookmarkToolBlock);
    panel(C::BookmarkSpindleBlock, &P::BookmarkSpindleBlock);
    t.Add(C::Transformation, C::TransformPoints, [](const CommandCall& c) {
        if (!Command::IsMachineBusy() && MainWindowControlInstance != nullptr)
            MainWindowControlInstance->ShowDialog(c.id - C::Transformation);
    });
    t.Add(C::TransformUndo, [](const CommandCall&) {
        Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
        if (Command::IsMachineBusy() || interp == nullptr || interp->transform.GetUndoCount() <= 0) return;
        interp->transform.Undo();
        ReloadAfterTransformChange();
    });
    t.Add(C::TransformReset, [](const CommandCall&) {
        Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
        if (Command::IsMachineBusy() || interp == nullptr) return;
        interp->transform.Reset();
        ReloadAfterTransformChange();
    });
    t.Add(C::TransformWarp, [](const CommandCall&) {
        if (!Command::IsMachineBusy() && MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowDialog(6);
    });
    // The axis copies are chosen in the transformation dialog; the menu
    // entries only show the mode.
    t.Add(C::CopyXYZToUVW, C::SwapXYZUVW, [](const CommandCall&) {});
    t.Add(C::CopyToClipboard, [](const CommandCall&) { CopyToClipboard(); });
    t.Add(C::PasteFromClipboard, [this](const CommandCall&) { PasteFromClipboard(); });
}

void ProgramHandlers::ToggleOptionalBlock()
{
    SettingsData& s = SettingsDataInstance;
    s.gcodeOptionalBlock = s.gcodeOptionalBlock == 0 ? 1 : 0;
    SettingsHandOut::HandOut();
    // The preview copies the global interpreter's setup, so it sees the switch.
    if (Interpreter::InterpreterInstance != nullptr)
        Interpreter::InterpreterInstance->setup.optionalBlock = s.gcodeOptionalBlock != 0;
    if (GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Reload();
    if (CommandItem* item = command.GetItem(CommandId::OptionalBlock)) item->ticked = s.gcodeOptionalBlock != 0;
}

void ProgramHandlers::CopyToClipboard()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr) return;
    // The whole text: a copy cut short at a block limit would paste back as
    // a different, broken program.
    juce::SystemClipboard::copyTextToClipboard(store->GetText(INT_MAX));
}

void ProgramHandlers::PasteFromClipboard()
{
    if (Command::IsMachineBusy()) return;
    // Text copied on other systems ends its lines with CR LF.
    juce::String text = juce::SystemClipboard::getTextFromClipboard().replace("\r\n", "\n");
    // The store ends every line with a line feed: the last one of a copied
    // program closes its last line instead of adding an empty one.
    if (text.endsWithChar('\n')) text = text.dropLastCharacters(1);
    if (text.isEmpty()) return;
    UnsavedProgram::AskBeforeReplacing(Translation::Tr("Pasting from the clipboard"), [text] {
        if (Command::IsMachineBusy()) return;
        if (!ProgramFiles::LoadProgramText(text)) return;
        // The clipboard may change before the text is saved anywhere.
        Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
        if (store != nullptr && store->GetLineCount() > 0) store->MarkUnsaved({});
    });
}

void ProgramHandlers::RebuildPreview()
{
    if (!Command::IsMachineBusy() && GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Reload();
    command.RefreshAll();
}

void ProgramHandlers::Reload()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    // A reload that goes ahead ends what the status line said of an earlier
    // one that could not ("... comes from no file").
    if (Command::IsMachineBusy() || !UnsavedProgram::IsHeld() || store == nullptr)
    {
        if (!Command::IsMachineBusy()) AppServices::SetStatusText({});
        RebuildPreview();
        return;
    }
    const juce::String origin = store->GetUnsavedOrigin();
    if (origin.isEmpty() || !juce::File(origin).existsAsFile())
    {
        const juce::String why = origin.isEmpty()
            ? Translation::Tr("Reload: the loaded program was typed or pasted and comes from no file; there is no file "
                              "to load it from.")
            : Translation::Tr("Reload: the file the program was edited from no longer exists:") + " " + origin;
        AppServices::LogAdd(why.toStdString());
        AppServices::SetStatusText(why.toStdString());
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Translation::Tr("Reload"), why,
                                               Translation::Tr("OK"));
        command.RefreshAll();
        return;
    }
    const juce::File file(origin);
    UnsavedProgram::AskBeforeReplacing(Translation::Tr("Reloading") + " " + file.getFileName(), [this, file] {
        if (!Command::IsMachineBusy())
        {
            AppServices::SetStatusText({});
            ProgramFiles::LoadProgramFile(file);
        }
        command.RefreshAll();
    });
}
