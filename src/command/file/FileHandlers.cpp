// Opening a file by its type and the imports with their option dialogs.
// Every path that replaces the program tests the machine's busy state where
// it acts, since a dialog may have been open for a long time in between.
#include "command/file/FileHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/FileTypes.h"
#include "command/file/OpenRefusal.h"
#include "command/file/ProgramFiles.h"
#include "command/file/SettingsHandlers.h"
#include "command/file/UnsavedProgram.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/FileUtil.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "import/CSV2GCodeThread.h"
#include "import/Dxf2GCodeThread.h"
#include "import/HPGL2GCodeThread.h"
#include "import/drill/NCDrill2GCodeThread.h"
#include "import/gerber/Gerber2GCodeThread.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

FileHandlers::FileHandlers(Command& command) : command(command) {}
FileHandlers::~FileHandlers() = default;

bool FileHandlers::ClearProgramForImport()
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr) return false;
    // An importer writes into the program store: a preview build still
    // reading it stops first, and the old toolpath goes with the old program.
    if (GCode_LoaderInstance != nullptr)
    {
        if (!GCode_LoaderInstance->CancelForNewProgram()) return false;
        GCode_LoaderInstance->Clear();
    }
    // The program before the first of the imports in flight is kept: an
    // import that fails puts it back (a second one started meanwhile would
    // otherwise keep the first one's half-written output).
    if (programBeforeImport == nullptr && store->GetLineCount() > 0)
    {
        programBeforeImport = std::make_unique<Interpreter::LineListCls>();
        programBeforeImport->CopyFrom(*store);
    }
    store->Clear();
    return true;
}

bool FileHandlers::Started(bool started)
{
    if (started) ++importsInFlight;
    // Not started: no end comes for it, and the program goes back now.
    else if (importsInFlight == 0) ImportEnded(false, false);
    return started;
}

bool FileHandlers::ImportEnded(bool succeeded, bool fromImporter)
{
    if (fromImporter)
    {
        if (importsInFlight == 0) return false;
        --importsInFlight;
    }
    if (succeeded) programBeforeImport.reset();
    if (importsInFlight > 0 || programBeforeImport == nullptr) return false;
    std::unique_ptr<Interpreter::LineListCls> kept = std::move(programBeforeImport);
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr || Command::IsMachineBusy()) return false;
    if (GCode_LoaderInstance != nullptr && !GCode_LoaderInstance->CancelForNewProgram()) return false;
    store->CopyFrom(*kept);
    store->BuildIndex();
    AppServices::LogAdd(Translation::Tr("The import failed; the program loaded before it is loaded again.").toStdString());
    if (GCode_LoaderInstance != nullptr && store->GetLineCount() > 0) GCode_LoaderInstance->Start();
    command.RefreshAll();
    return true;
}

juce::String FileHandlers::ProgramOwner() const
{
    using Translation::Tr;
    if (Command::IsMachineBusy())
    {
        const char* held = Command::HeldRunReason();
        return Tr(held != nullptr ? held : "a program or a machine command is running");
    }
    // Until its end the importer appends its output to the store: anything
    // loaded meanwhile would be joined to it.
    if (importsInFlight > 0) return Tr("an import is writing the program");
    const MainWindowControl* w = MainWindowControlInstance;
    if (w != nullptr && w->IsAnyDialogOpen()) return Tr("a dialog or an alert is open in the window");
    return {};
}

void FileHandlers::OpenFile(const juce::File& file)
{
    if (Command::IsMachineBusy()) return;
    // Settings leave the loaded program as it is: nothing to ask about it.
    if (FileTypes::GetFileType(file) == FileTypes::FileSettings)
    {
        OpenFromWindow(file);
        return;
    }
    UnsavedProgram::AskBeforeReplacing(Translation::Tr("Opening") + " " + file.getFileName(), [this, file] {
        OpenFromWindow(file);
    });
}

void FileHandlers::OpenFromWindow(const juce::File& file)
{
    const Opening opening = OpenFileNow(file);
    if (opening.done) return;
    if (!opening.settings) TellRefused(file, opening.why);
    // The settings load logged it and put it on the status line already.
    else if (opening.error.isNotEmpty())
        ShowRefusal(file, opening.why, Translation::Tr("The settings in force are kept."));
}

void FileHandlers::TellRefused(const juce::File& file, const juce::String& why, const juce::String& after)
{
    if (why.isEmpty()) return;
    const juce::String text = OpenRefusal::Text(file.getFullPathName(), {}, why);
    AppServices::LogAdd(text.toStdString(), false);
    AppServices::SetStatusText(text.toStdString());
    ShowRefusal(file, why, after);
}

void FileHandlers::ShowRefusal(const juce::File& file, const juce::String& why, const juce::String& after)
{
    // Only beside a window on the desktop: an alert window made with none
    // fails in the display server.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
        && juce::Desktop::getInstance().getNumComponents() > 0)
        juce::AlertWindow::showMessageBoxAsync(
            juce::MessageBoxIconType::WarningIcon, Translation::Tr("File not opened"),
            Translation::Tr("This file was not opened:") + "\n" + OpenRefusal::Shown(file.getFullPathName()) + "\n\n"
                + Translation::Tr("Reason:") + " " + why + "\n" + (after.isNotEmpty() ? after + "\n" : juce::String())
                + Translation::Tr("The program loaded before stays as it was."),
            Translation::Tr("OK"));
}

FileHandlers::Opening FileHandlers::OpenFileNow(const juce::File& file, SettingsHandlers::Password password)
{
    Opening opening;
    if (Command::IsMachineBusy()) return opening;
    // Reading a FIFO or a device would wait for a writer, and this is the
    // message thread: only regular files are opened.
    opening.why = OpenRefusal::WhyNot(file);
    if (opening.why.isNotEmpty())
    {
        command.RefreshAll();
        return opening;
    }
    const int type = FileTypes::GetFileType(file);
    if (type == FileTypes::FileSettings)
    {
        opening.settings = true;
        opening.done = command.Settings().LoadProfileSettings(file, true, opening.error, password, &opening.why);
        return opening;
    }
    opening.done = ImportFile(type, file, opening.why);
    command.RefreshAll();
    return opening;
}

void FileHandlers::Import(int kind)
{
    if (Command::IsMachineBusy()) return;
    UnsavedProgram::AskBeforeReplacing(Translation::Tr("Importing a file"), [this, kind] {
        if (Command::IsMachineBusy()) return;
        const juce::File file = FileTypes::BrowseFile(kind, juce::File(), false);
        if (file.existsAsFile())
        {
            juce::String why;
            if (!ImportFile(kind == 1 ? FileTypes::FileGCode : kind, file, why)) TellRefused(file, why);
        }
        command.RefreshAll();
    });
}

bool FileHandlers::ImportFile(int type, const juce::File& file, juce::String& why)
{
    why.clear();
    if (Command::IsMachineBusy()) return false;
    why = OpenRefusal::WhyNot(file);
    if (why.isNotEmpty()) return false;
    const juce::String path = file.getFullPathName();
    switch (type)
    {
        case FileTypes::FileGCode: return ProgramFiles::LoadProgramFile(file, why);
        case FileTypes::FileCSV: return ClearProgramForImport() && Started(!Command::IsMachineBusy() && StartCSVImport(path));
        case FileTypes::FileDXF: case FileTypes::FileHPGL: case FileTypes::FileGerber: case FileTypes::FileNCDrill:
            if (MainWindowControlInstance != nullptr && MainWindowControlInstance->ShowImportOptions(type, path))
                return true;
            why = "no import options can be shown";
            return false;
        default: return false;
    }
}

bool FileHandlers::StartImport(const ImportCADOptions& options)
{
    if (Command::IsMachineBusy() || !ClearProgramForImport()) return false;
    return Started(options.FileType == "DXF" ? StartDxfImport(options) : StartHPGLImport(options));
}

bool FileHandlers::StartImport(const ImportGerberOptions& options)
{
    return !Command::IsMachineBusy() && ClearProgramForImport() && Started(StartGerberImport(options));
}

bool FileHandlers::StartImport(const ImportNCDrillOptions& options)
{
    return !Command::IsMachineBusy() && ClearProgramForImport() && Started(StartNCDrillImport(options));
}

void FileHandlers::OpenFileDialog()
{
    if (Command::IsMachineBusy()) return;
    UnsavedProgram::AskBeforeReplacing(Translation::Tr("Opening a file"), [this] {
        if (Command::IsMachineBusy()) return;
        const juce::File file = FileTypes::BrowseFile(0, juce::File(), false);
        if (file != juce::File()) OpenFromWindow(file);
        else command.RefreshAll();
    });
}

void FileHandlers::FileClose()
{
    if (Command::IsMachineBusy()) return;
    UnsavedProgram::AskBeforeReplacing(Translation::Tr("Closing the program"), [this] {
        ProgramFiles::FileClose();
        command.RefreshAll();
    });
}

namespace
{
// What the exit would write, written now while the window can still say what
// failed: the files that could not be written, by their full names.
juce::StringArray SaveBeforeExit()
{
    juce::StringArray failed;
    if (Interpreter::InterpCls* interp = Interpreter::InterpreterInstance)
    {
        if (!interp->SaveParameters()) failed.add(juce::String(interp->GetParameterFile()));
        auto& setup = interp->setup;
        if (setup.toolTableChanged && setup.tools.GetFileName()[0] != 0 && !setup.tools.Save())
            failed.add(juce::String(setup.tools.GetFileName()));
        if (setup.coordSystemsChanged && setup.coordSystems.GetFileName()[0] != 0 && !setup.coordSystems.Save())
            failed.add(juce::String(setup.coordSystems.GetFileName()));
    }
    if (!SettingsData::Save())
        failed.add(MySettingsInstance != nullptr ? MySettingsInstance->GetFile().getFullPathName()
                                                 : juce::String("Settings.settings"));
    return failed;
}
}

void FileHandlers::FileExit()
{
    // The title bar's close button, Alt+F4 and a close from the window
    // manager come here as well: none of them may end a run, or drop an open
    // dialog, that the greyed menu entry would not.
    if (Command* c = CommandInstance)
    {
        c->RefreshStates(CommandId::FileExit, CommandId::FileExit);
        const CommandItem* item = c->GetItem(CommandId::FileExit);
        if (item != nullptr && !item->enabled)
        {
            const char* why = Command::IsMachineBusy()
                ? "Vantrello is not closed while the machine runs: stop the program first."
                : "Vantrello is not closed while a dialog is open or a task runs: finish it first.";
            const std::string text = Translation::Tr(why).toStdString();
            AppServices::SetStatusText(text);
            AppServices::LogAdd(text);
            return;
        }
    }
    // Edits the editor holds would go with the application: it asks first,
    // and the quit goes on only once the user let them go.
    // A program typed or pasted goes with it as well: the user is asked
    // about it after the editor's own question.
    const auto quit = [] { UnsavedProgram::AskBeforeReplacing(Translation::Tr("Exiting Vantrello"), [] { SaveAndQuit(); }); };
    if (MainWindowControlInstance != nullptr && !MainWindowControlInstance->CloseEditorForQuit(quit)) return;
    quit();
}

void FileHandlers::SaveAndQuit()
{
    if (juce::JUCEApplicationBase::getInstance() == nullptr) return;
    static bool asking = false;
    if (asking) return;
    const juce::StringArray failed = SaveBeforeExit();
    const bool window = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (failed.isEmpty() || !window)
    {
        juce::JUCEApplicationBase::quit();
        return;
    }
    for (const juce::String& file : failed)
        AppServices::LogAdd((Translation::Tr("Could not be written:") + " " + file).toStdString());
    asking = true;
    juce::AlertWindow::showMessageBoxAsync(
        juce::MessageBoxIconType::WarningIcon, Translation::Tr("Exit"),
        Translation::Tr("These files could not be written; what changed in them since they were last saved is lost:")
            + "\n\n" + failed.joinIntoString("\n"),
        Translation::Tr("OK"), nullptr, juce::ModalCallbackFunction::create([](int) {
            asking = false;
            juce::JUCEApplicationBase::quit();
        }));
}

void FileHandlers::DebugTest()
{
#ifdef NDEBUG
    // It marks the engine as running without a run, which would leave the
    // machine busy for good: only a development build carries it out.
    AppServices::LogAdd("Debug/Test is not available in this build.", false);
#else
    MotionEngine* engine = MotionEngineInstance;
    if (engine == nullptr || engine->GetState() != MotionEngine::EngineIdle) return;
    engine->SetState(MotionEngine::EngineDirect);
    AppServices::LogAdd("Debug/Test: engine state set to 2.", false);
#endif
}

void FileHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::FileClose, [this](const CommandCall&) { FileClose(); });
    t.Add(C::FileOpen, [this](const CommandCall&) { OpenFileDialog(); });
    t.Add(C::ImportGCode, C::ImportCSV, [this](const CommandCall& c) { Import(c.id - C::ImportGCode + 1); });
    t.Add(C::FileExit, [](const CommandCall&) { FileExit(); });
    t.Add(C::DebugTest, [](const CommandCall&) { DebugTest(); });
}
