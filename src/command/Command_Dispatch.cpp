// The dispatcher from a command id to its handler, the lookups that keys and
// the MDI line use, and the two exported functions of the command object.
#include "command/Command.h"
#include "command/CommandExports.h"

namespace
{
bool InRange(int id, int first, int last) { return id >= first && id <= last; }
}

int Command::ExecuteCommand(int id, const void* value, int state)
{
    int handled = 1;
    // Handlers of the families that live elsewhere (recent files, languages,
    // tools, user-defined scripts, view, program, script-running, jog,
    // controller, help) join here as they are built; until then their ids
    // report "no handler" instead of pretending to run.
    switch (id)
    {
        case 2: FileClose(); RefreshAll(); break;
        case 3: OpenFileDialog(); break;
        // File, import, export, settings files and languages.
        case 4: OpenLastFile(); break;
        case 106: case 107: case 108: case 109: case 110: case 111: Import(id - 105); break;
        case 112: Export(1); break;
        case 113: Export(2); break;
        case 114: Export(6); break;
        case 115:
            if (!IsMachineBusy() && MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowSettings();
            break;
        case 116: ImportSettings(); break;
        case 117: ExportSettings(); break;
        case 1201: DebugTest(); break;
        case 118: BackupProfile(); break;
        case 152: FileExit(); break;
        case IdEmergencyStop:
            // A key or an input only ever engages: a second press of an
            // e-stop key must not set the machine free. Releasing is the
            // deliberate menu choice.
            if (state == 1) EmergencyStop();
            else ToggleEmergencyStop();
            break;
        case IdProgramStart: StartProgram(); break;
        case IdProgramStop: StopProgram(); break;
        case IdProgramPause: PauseProgram(); break;
        case 231: case 253: break;
        case 232: case 233: case 234: ToggleOption(id); break;
        case 260: case 261: ToggleCoolant(id); break;
        case 262: ToggleSpindle(); break;
        case 263: case 264: ReverseSpindle(); break;
        // The "To ..." entries ask for their axis values first; the dialog's
        // OK runs the script.
        case 881: case 904: case 925: case 945: case 961: case 990: ShowCoordDialog(CoordDialogKind(id)); break;
        case 254: StartLoop(); break;
        // Program, view, tool-table, controller and camera dialogs.
        // The camera view has no window of its own; the entry stays in the menu.
        case 1011: break;
        case 1016: CameraOffsetDialog(); break;
        case 1126: ControllerSetParameters(); break;
        case 1013: CameraMark(); break;
        case 1014: CameraRead(1); break;
        case 1015: CameraRead(2); break;
        case 1017: break;
        case 1018: CameraCalibrateScale(); break;
        case 1134: ShowUserManual(); break;
        case 1135: ShowGCodeManual(); break;
        case 1139: CheckForUpdates(); break;
        case 1140: ShowLog(); break;
        case 1141: ShowAbout(); break;
        case 1122: ControllerReconnect(); break;
        case 1123: ControllerReset(); break;
        case 1124: ControllerFirmwareUpdate(); break;
        case 1127: ControllerCheckMemory(); break;
        case 1128: ControllerRevertToV1(); break;
        // Menu entries kept for the controller family's service tools; they
        // have nothing to do here.
        case 1129: case 1130: case 1131: break;
        default:
            if (InRange(id, 266, 273)) ToggleOutput(id - 266);
            else if (InRange(id, 256, 259)) StartPartial(id);
            else if (InRange(id, 6, 105)) OpenRecentFile(id - 6);
            else if (InRange(id, 120, 151)) SelectLanguage(id - 120);
            else if (InRange(id, 1020, 1119)) RunUserDefined(id - 1020);
            else if (id == 1120) ReloadUserDefined();
            else if (DispatchProgramCommand(id) || DispatchViewCommand(id)) {}
            else if (DispatchScriptCommand(id, value)) {}
            else if (DispatchJogCommand(id, value, state)) {}
            else handled = 0;
            break;
    }
    if (executeHook != nullptr) executeHook(id);
    return handled;
}

CommandItem* Command::SetItemText(int id, const juce::String& text)
{
    CommandItem* item = GetItem(id);
    if (item != nullptr) item->displayText = text;
    return item;
}

juce::String Command::GetItemFullText(int id, const juce::String& separator) const
{
    const CommandItem* item = GetItem(id);
    if (item == nullptr) return {};
    juce::String text = item->displayText;
    // Bounded by the table size, so a parent loop in the table cannot hang us.
    int guard = GetCount();
    for (const CommandItem* up = GetItem(item->parentId); item->parentId != 0 && up != nullptr && guard-- > 0;
         item = up, up = GetItem(up->parentId))
        text = up->displayText + separator + text;
    return text;
}

int64_t Command::GetKeyForCommand(int id) const
{
    for (const CommandItem* item : shortcuts)
        if (item->id == id) return item->keyCode;
    return 0;
}

int Command::FindByKey(int64_t key) const
{
    if (key == 0) return 0;
    for (const CommandItem* item : shortcuts)
        if (item->keyCode == key) return item->id;
    return 0;
}

int Command::FindByMDIText(const juce::String& text) const
{
    if (text.isEmpty()) return 0;
    for (const CommandItem* item : shortcuts)
        if (item->mdiText.isNotEmpty() && item->mdiText == text) return item->id;
    return 0;
}

void cmd_RegisterCallback(void (*hook)(int))
{
    if (CommandInstance != nullptr) CommandInstance->SetExecuteHook(hook);
}

void cmd_Refresh()
{
    if (CommandInstance != nullptr) CommandInstance->RefreshASync();
}
