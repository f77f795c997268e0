#include "command/startup/StartCommandLine.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/FileHandlers.h"
#include "command/file/OpenRefusal.h"
#include "command/file/SettingsHandlers.h"
#include "command/file/UnsavedProgram.h"
#include "command/pipe/PipeHandlers.h"
#include "core/AppServices.h"
#include "core/CommandLine.h"
#include "core/FileUtil.h"
#include "core/TranslationTable.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using Translation::Tr;

namespace StartCommandLine
{
namespace
{
const char* const kindWords[] = { "nothing", "handed", "opened", "not-opened", "settings-loaded", "settings-not-loaded" };

// Why a handed-over file is not opened at this moment, and what the user
// can do about it: the advice follows the reason.
struct Refusal
{
    juce::String why, advice;
};

Refusal WhyNoOpen(Command& command)
{
    // Typed work in the window is never replaced by a start of the program:
    // nobody was asked.
    const juce::String unsaved = UnsavedProgram::WhyNotReplaced();
    if (unsaved.isNotEmpty()) return { unsaved, Tr("Save or discard the typed program, then open the file again.") };
    const juce::String owner = command.Files().ProgramOwner();
    if (owner.isNotEmpty())
        return { owner, Command::IsMachineBusy() ? Tr("Open it again when the machine is free.")
                                                 : Tr("Open it again once that has ended or been closed.") };
    const MainWindowControl* w = MainWindowControlInstance;
    if (w != nullptr && w->IsBusy())
        return { Tr("the window is busy with a preview or an import"), Tr("Open it again when that has ended.") };
    if (w != nullptr && w->IsUserInterfaceBlocked())
        return { Tr("a dialog is open in the window"), Tr("Close the dialog, then open the file again.") };
    return { Tr("opening files is not possible now"), Tr("Open it again later.") };
}

void TellNotOpened(const juce::File& file, const Refusal& refusal)
{
    AppServices::LogAdd(("Not opened: " + file.getFullPathName() + " (handed over by a start of the program): "
                         + refusal.why + ". " + refusal.advice).toStdString(), false);
    // Only inside the running application, with its window and display.
    if (juce::JUCEApplicationBase::getInstance() == nullptr || MainWindowControlInstance == nullptr
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    juce::AlertWindow::showMessageBoxAsync(
        juce::MessageBoxIconType::WarningIcon, Tr("File not opened"),
        Tr("A start of the program handed over this file, but it was not opened:") + "\n" + file.getFullPathName()
            + "\n\n" + Tr("Reason:") + " " + refusal.why + "\n" + refusal.advice,
        Tr("OK"));
}

// A command line that names no file the program can open, nor anything else
// it understands: nothing is done, and the log says so.
Outcome TellNoFile(const juce::String& path, const juce::String& why)
{
    AppServices::LogAdd(OpenRefusal::Text(path, Tr("handed over by a start of the program"), why).toStdString(), false);
    return { Outcome::Kind::NotOpened, path + ": " + why };
}

void Reply(const juce::File& fifo, const juce::String& text)
{
    const std::string line = text.toStdString() + "\n";
    // The second start holds its FIFO open for reading: opening and one
    // short write never wait. Gone (ENXIO), or not this user's: no reply.
    const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid())
    {
        sigset_t pipeSignal, previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
        const timespec none {};
        while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {}
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    ::close(fd);
}
}

juce::String Outcome::Encode() const
{
    return juce::String(kindWords[(int) kind]) + " " + detail;
}

bool Outcome::Decode(const juce::String& text, Outcome& outcome)
{
    const juce::String word = text.upToFirstOccurrenceOf(" ", false, false);
    for (int k = 0; k < (int) (sizeof kindWords / sizeof kindWords[0]); ++k)
        if (word == kindWords[k])
        {
            outcome.kind = (Kind) k;
            outcome.detail = text.fromFirstOccurrenceOf(" ", false, false);
            return true;
        }
    return false;
}

namespace
{
// A settings file a second start names: loaded as File > Open loads one,
// for use without writing the profile's own file. It keeps the program, so
// only what holds the machine or the window keeps it out. Nobody can give
// the settings password from there.
Outcome HandOverSettings(Command& command, const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    const juce::String why = OpenRefusal::WhyNot(file);
    if (why.isNotEmpty()) return TellNoFile(path, why);
    const juce::String owner = command.Files().ProgramOwner();
    if (owner.isNotEmpty())
    {
        AppServices::LogAdd(("Settings not loaded from " + path + " (handed over by a start of the program): " + owner
                             + ".").toStdString(), false);
        return { Outcome::Kind::SettingsNotLoaded, path + ": " + owner };
    }
    juce::String error, reason;
    if (command.Settings().LoadProfileSettings(file, true, error, SettingsHandlers::Password::CannotAsk, &reason))
        return { Outcome::Kind::SettingsLoaded, path };
    return { Outcome::Kind::SettingsNotLoaded, path + ": " + reason };
}
}

Outcome Handle(Command& command, const juce::String& commandLine, bool openLater)
{
    const int end = CommandLine::FindSettingsReference(commandLine);
    if (end >= 0)
    {
        const juce::String rest = commandLine.substring(end + 1).trimStart();
        // At the program's own start the settings file chose the profile and
        // was taken there; a second start's is loaded now.
        Outcome outcome { rest.isEmpty() ? Outcome::Kind::Nothing : Outcome::Kind::Handed, {} };
        if (!openLater)
        {
            const juce::String path = CommandLine::SettingsFileOf(commandLine, end);
            outcome = HandOverSettings(command, juce::File::isAbsolutePath(path)
                                                    ? juce::File(path)
                                                    : juce::File::getCurrentWorkingDirectory().getChildFile(path));
        }
        if (rest.isNotEmpty()) command.Pipe().ProcessCommandLine(rest, false);
        return outcome;
    }
    const juce::String path = commandLine.unquoted();
    const juce::File file = juce::File::isAbsolutePath(path)
        ? juce::File(path) : juce::File::getCurrentWorkingDirectory().getChildFile(path);
    bool exists = false;
    const juce::String why = path.isNotEmpty() ? OpenRefusal::WhyNot(file, &exists) : Tr("no file is named");
    // Something that is there but cannot be read (a FIFO or a device, which
    // would hold the reader; a file it may not read) is no file to open; the
    // start is told so, as for a file that is not there.
    if (exists && why.isNotEmpty() && !file.isDirectory()) return TellNoFile(path, why);
    if (why.isEmpty())
    {
        // The flag is only as fresh as the last refresh: the rule is applied now.
        command.RefreshStates(Command::IdFileOpen, Command::IdFileOpen);
        const CommandItem* item = command.GetItem(Command::IdFileOpen);
        // The owner is asked too: the busy overlay of an import that has just
        // begun may not be shown yet.
        const bool held = UnsavedProgram::IsHeld() || command.Files().ProgramOwner().isNotEmpty();
        if (item == nullptr || !item->enabled || held)
        {
            const Refusal refusal = WhyNoOpen(command);
            TellNotOpened(file, refusal);
            return { Outcome::Kind::NotOpened, file.getFullPathName() + ": " + refusal.why };
        }
        if (openLater)
        {
            juce::MessageManager::callAsync([file] {
                if (CommandInstance != nullptr) CommandInstance->Files().OpenFile(file);
            });
            return { Outcome::Kind::Opened, file.getFullPathName() };
        }
        const FileHandlers::Opening opening = command.Files().OpenFileNow(file);
        if (opening.done) return { Outcome::Kind::Opened, file.getFullPathName() };
        // A file read and refused (a NUL byte, a line too long) leaves the
        // loaded program, and the start says why it was not opened.
        return TellNoFile(file.getFullPathName(), opening.why.isNotEmpty() ? opening.why
                                                                           : Tr("opening files is not possible now"));
    }
    if (commandLine.isEmpty()) return {};
    // The other words a start takes are not handed to the pipe: an absolute
    // path that names nothing would pass there for a start's option.
    if (commandLine == "hide") return { Outcome::Kind::Handed, {} };
    if (!path.startsWithChar('/') && command.Pipe().ProcessCommandLine(commandLine, false))
        return { Outcome::Kind::Handed, {} };
    return TellNoFile(path, why);
}

juce::File ReplyFifo(const juce::File& pipeFolder, int id)
{
    return pipeFolder.getChildFile("Vantrello_reply_" + juce::String(id));
}

namespace
{
// The second start's process id at the front of a "handover " argument; -1
// when it is malformed.
int HandOverId(const juce::String& argument)
{
    const juce::String idText = argument.upToFirstOccurrenceOf(" ", false, false);
    if (idText.isEmpty() || !idText.containsOnly("0123456789") || idText.length() > 9) return -1;
    return idText.getIntValue();
}
}

bool HandOver(Command& command, const juce::String& argument, const juce::File& pipeFolder)
{
    const int id = HandOverId(argument);
    if (id < 0) return false;
    const Outcome outcome = Handle(command, argument.fromFirstOccurrenceOf(" ", false, false), false);
    Reply(ReplyFifo(pipeFolder, id), outcome.Encode());
    return true;
}

void RefuseHandOver(const juce::String& argument, const juce::File& pipeFolder, const juce::String& why)
{
    const int id = HandOverId(argument);
    if (id < 0) return;
    const juce::String commandLine = argument.fromFirstOccurrenceOf(" ", false, false);
    AppServices::LogAdd(("Not done: " + commandLine + " (handed over by a start of the program): " + why).toStdString(),
                        false);
    Reply(ReplyFifo(pipeFolder, id), Outcome { Outcome::Kind::NotOpened, commandLine.unquoted() + ": " + why }.Encode());
}
}
