// The "Program" menu: reloading and editing the program, the G-code panel's
// navigation, searches, MDI line and bookmarks, the transformation dialogs
// with undo and reset, and the clipboard.
#include "command/Command.h"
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

bool Command::DispatchProgramCommand(int id)
{
    using P = GCodePanelControl;
    MainWindowControl* window = MainWindowControlInstance;
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    switch (id)
    {
        case 185:
            if (!IsMachineBusy() && GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Reload();
            RefreshAll();
            break;
        case 186: if (!IsMachineBusy() && window != nullptr) window->ShowEditor(); break;
        case 188: OnPanel(&P::SelectNextLine); break;
        case 189: OnPanel(&P::SelectNextPage); break;
        case 190: OnPanel(&P::SelectPreviousLine); break;
        case 191: OnPanel(&P::SelectPreviousPage); break;
        case 192: Step(1); break;
        case 193: Step(-1); break;
        case 194: OnPanel(&P::SelectNextComment); break;
        case 195: OnPanel(&P::SelectNextToolChange); break;
        case 196: OnPanel(&P::SelectNextSpindleWord); break;
        case 197: ToggleOptionalBlock(); break;
        case 199: OnPanel(&P::FocusMDI); break;
        case 200: OnPanel(&P::ShowMDIHistory); break;
        case 201: OnPanel(&P::ClearMDIHistory); break;
        case 203: OnPanel(&P::SelectNextBookmark); break;
        case 204: OnPanel(&P::SelectPreviousBookmark); break;
        case 205: OnPanel(&P::SelectAllBookmarks); break;
        case 206: OnPanel(&P::ToggleBookmarks); break;
        case 207: OnPanel(&P::ClearBookmarks); break;
        case 209: OnPanel(&P::BookmarkToolBlock); break;
        case 210: OnPanel(&P::BookmarkSpindleBlock); break;
        case 211: case 212: case 213: case 214: case 215: case 216:
            if (!IsMachineBusy() && window != nullptr) window->ShowDialog(id - 211);
            break;
        case 217:
            if (IsMachineBusy() || interp == nullptr || interp->transform.GetUndoCount() <= 0) break;
            interp->transform.Undo();
            ReloadAfterTransformChange();
            break;
        case 218:
            if (IsMachineBusy() || interp == nullptr) break;
            interp->transform.Reset();
            ReloadAfterTransformChange();
            break;
        case 219: if (!IsMachineBusy() && window != nullptr) window->ShowDialog(6); break;
        // The axis copies are chosen in the transformation dialog; the menu
        // entries only show the mode.
        case 220: case 221: case 222: break;
        case 223: CopyToClipboard(); break;
        case 224: PasteFromClipboard(); break;
        default: return false;
    }
    return true;
}

void Command::ToggleOptionalBlock()
{
    SettingsData& s = SettingsDataInstance;
    s.gcodeOptionalBlock = s.gcodeOptionalBlock == 0 ? 1 : 0;
    // The preview copies the global interpreter's setup, so it sees the switch.
    if (Interpreter::InterpreterInstance != nullptr)
        Interpreter::InterpreterInstance->setup.optionalBlock = s.gcodeOptionalBlock != 0;
    if (GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Reload();
    if (CommandItem* item = GetItem(197)) item->ticked = s.gcodeOptionalBlock != 0;
}

void Command::CopyToClipboard()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr) return;
    // The whole text: a copy cut short at a block limit would paste back as
    // a different, broken program.
    juce::SystemClipboard::copyTextToClipboard(store->GetText(INT_MAX));
}

void Command::PasteFromClipboard()
{
    if (IsMachineBusy()) return;
    // Text copied on other systems ends its lines with CR LF.
    juce::String text = juce::SystemClipboard::getTextFromClipboard().replace("\r\n", "\n");
    // The store ends every line with a line feed: the last one of a copied
    // program closes its last line instead of adding an empty one.
    if (text.endsWithChar('\n')) text = text.dropLastCharacters(1);
    if (text.isNotEmpty()) LoadProgramText(text);
}
