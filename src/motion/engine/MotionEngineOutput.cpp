// The engine's output callback: every record the interpolator has planned,
// with the machine position it reached, goes to the controller-state object
// as the request of its type; the records that are not motion also tell the
// engine to synchronise, wait for an input, show a message or open and close
// its log and probe files.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>
#include "controller/ControllerInstances.h"
#include "controller/ControllerSim.h"
#include "controller/ControllerState.h"
#include "core/StdoutLine.h"
#include "core/AppServices.h"
#include "core/CodePage.h"
#include "core/FileUtil.h"
#include "motion/engine/EngineSettings.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/exec/comments/CommentCommandRules.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/MotionEngine.h"
#include "core/BacklashType.h"
#include "core/Axis.h"
#include "core/Tolerance.h"
#include "motion/planner/maths/MotionLimits.h"

namespace
{
// False for a position the controller cannot count: sent as the nearest count
// it can, the point would be a jump to the end of its range. An axis without
// a position (NaN) counts 0.
bool Steps(double value, int axis, int32_t& steps)
{
    // Ties to even: the rounding mode is never changed from the default.
    const double s = std::nearbyint(value * SettingsData::LoadShared(EngineSettings::Current().motorStepsPerUnit[axis]));
    if (std::isnan(s))
    {
        steps = 0;
        return true;
    }
    if (! (s >= std::numeric_limits<int32_t>::min() && s <= std::numeric_limits<int32_t>::max()))
        return false;
    steps = (int32_t) s;
    return true;
}

int16_t BacklashSteps(double value, int axis)
{
    const double s = std::nearbyint(value * SettingsData::LoadShared(EngineSettings::Current().motorStepsPerUnit[axis]));
    if (std::isnan(s)) return 0;
    return (int16_t) std::fmax(-32768.0, std::fmin(32767.0, s));
}

uint8_t MoveFlags(const MotionCmd::Data& r)
{
    const bool hasMove = r.type != MotionCmd::Jog;
    if (hasMove && r.move.speedMode >= 2 && r.move.speedMode <= 4) return 128;
    if (hasMove && r.move.controllerFlags > 0) return (uint8_t) (r.move.controllerFlags | 64);
    switch (r.type)
    {
        case MotionCmd::MoveTraverse: return 0x11;
        case MotionCmd::MoveLine:     return 0x12;
        case MotionCmd::MoveArc:      return 0x13;
        default:                      return 0x20;
    }
}

// The axes a homing move searches along, with their directions ("X-").
juce::String SearchDirection(const MotionCmd::Data& r)
{
    juce::String what;
    for (int i = 0; i < 9; ++i)
        if (std::fabs(r.move.delta[i]) > Tolerance::Corner)
            what << (what.isEmpty() ? "" : " ") << juce::String::charToString(Axis::Letters[i]) << (r.move.delta[i] > 0.0 ? "+" : "-");
    return what;
}

juce::String CommentText(const MotionCmd::Data& r)
{
    const size_t n = strnlen(r.comment.text, sizeof r.comment.text);
    return CodePage::BytesToStringCurrent(r.comment.text, (int) n);
}
}

bool MotionEngine::InterpolatorOutputCB(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly)
{
    MotionEngine* e = MotionEngineInstance;
    return e != nullptr && e->InterpolatorOutput(slot, record, positions, backlashOnly);
}

bool MotionEngine::ControllerLost(int64_t acceptedOn)
{
    const int64_t t = ControllerStateInstance != nullptr ? ControllerStateInstance->GetOpenTime() : 0;
    return t == 0 || t != acceptedOn;
}

bool MotionEngine::InterpolatorOutput(int slot, MotionCmd::Data* record, const double* positions, bool backlashOnly)
{
    return Output(runOpenTime.load(), slot, record, positions, backlashOnly);
}

// The controller is named by the open time the work was accepted on, not by
// the one the loop saw at the start of its turn: a controller opened during
// the turn is the one a request made in that moment belongs to.
bool MotionEngine::Output(int64_t acceptedOn, int slot, MotionCmd::Data* record, const double* positions, bool backlashOnly)
{
    ControllerState* cs = ControllerStateInstance;
    if (cs == nullptr || record == nullptr)
        return false;
    // After a request that could not be answered the run only ends.
    if (refusedRequest.isNotEmpty())
        return true;
    const int out = textRun ? -1 : slot;
    if (cs->GetBufferAvail() <= 0)
    {
        // Work handed to the engine (a position query, a parameter line) is
        // served while it waits: a long dwell must not starve it.
        const int64_t limit = dwells.WaitLimitMs(roomWaitBoundMs.load(), ControllerState::NowMs());
        switch (cs->WaitForRoom(acceptedOn, limit, &exitRequested, [this] { RunQueuedTasks(); }))
        {
            case ControllerState::Room::Available: break;
            // A hard stop abandons the motion: the point is dropped and the
            // planner sees the stop on its next step.
            case ControllerState::Room::Stopped: return true;
            default: return false;
        }
    }
    else if (ControllerLost(acceptedOn))
        return false;

    const MotionCmd::Type t = record->type;
    const bool isMove = t == MotionCmd::MoveTraverse || t == MotionCmd::MoveLine || t == MotionCmd::MoveArc
                     || t == MotionCmd::Jog;
    if (! isMove)
        cs->Flush(out);

    int32_t steps[9];
    auto fillSteps = [&](const double* p, bool withBacklashValue) {
        for (int i = 0; i < 9; ++i)
            if (! Steps(p[i] + (withBacklashValue ? interp->GetBacklashValue(i) : 0.0), i, steps[i]))
                positionOutOfRange = true;
        return ! positionOutOfRange;
    };
    auto backlash = [&](int16_t* b) {
        for (int i = 0; i < 9; ++i) b[i] = BacklashSteps(interp->GetBacklash(i), i);
    };

    switch (t)
    {
        case MotionCmd::MoveTraverse:
        case MotionCmd::MoveLine:
        case MotionCmd::MoveArc:
        case MotionCmd::Jog:
        {
            if (slot != homingSlot)
            {
                homingSlot = slot;
                if (MotionLimits::IsProbe(*record))
                    homingSearch = MotionLimits::IsHoming(*record) ? SearchDirection(*record) : juce::String();
            }
            const int type = SettingsData::LoadShared(EngineSettings::Current().motorBacklashType);
            const float v = (float) interp->GetVelocity(), a = (float) interp->GetAcceleration();
            int16_t b[9];
            if (type == BacklashType::External && backlashOnly)
            {
                backlash(b);
                cs->MoveBacklash(out, b);
            }
            else if (type == BacklashType::Off || type == BacklashType::External)
            {
                if (! fillSteps(positions, false))
                    return false;
                cs->MovePoint(out, steps, nullptr, MoveFlags(*record), v, a);
            }
            else if (type == BacklashType::Internal)
            {
                if (! fillSteps(positions, true))
                    return false;
                backlash(b);
                cs->MovePoint(out, steps, b, MoveFlags(*record), v, a);
            }
            pointCount.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        case MotionCmd::Begin:
            if (! fillSteps(positions, true))
                return false;
            cs->Begin(out, steps, record->begin.beginArg);
            break;
        case MotionCmd::End:
        case MotionCmd::MotionMode:
            break;
        case MotionCmd::Probe:
            cs->ClearProbe();
            // A probe that must trip (G38.1, G31/G38.2, G38.4) already ends
            // the run when it does not; one that may stay untripped would
            // report where its move ended as if it had measured there.
            if (cs->Probe(out, record->probe.probeKind) == 0 && ! ControllerLost(acceptedOn)
                && (record->probe.probeKind == 3 || record->probe.probeKind == 5))
            {
                Refused(slot, *record);
                return true;
            }
            syncPending = true;
            probeKind = record->probe.probeKind;
            break;
        case MotionCmd::Delay:
            if (record->delay.seconds > 0)
            {
                cs->Delay(out, record->delay.seconds);
                dwells.Dwell(record->delay.seconds, ControllerState::NowMs());
                dwellWait = true;
                if (record->delay.syncAfter) syncPending = true;
            }
            break;
        case MotionCmd::SetPosition:
            if (! fillSteps(record->setPosition.positions, false))
                return false;
            cs->SetPosition(out, (uint32_t) record->setPosition.axisMask, steps);
            syncPending = true;
            break;
        case MotionCmd::Pause:
            cs->SendMarker(out);
            if (record->IsSpeedZero())
            {
                pauseReached = true;
                syncPending = true;
            }
            break;
        case MotionCmd::Spindle:
            cs->Spindle(out, record->spindle.direction, record->spindle.flag != 0, (float) record->spindle.rpm);
            break;
        case MotionCmd::SpindleCmd:
            cs->SpindleCmd(out, record->spindleCmd.command, record->spindleCmd.flag != 0);
            break;
        case MotionCmd::CoolantMist:
        case MotionCmd::CoolantFlood:
        {
            const int pin = t == MotionCmd::CoolantMist ? SettingsData::LoadShared(EngineSettings::Current().ioOutputMistPin)
                                                        : SettingsData::LoadShared(EngineSettings::Current().ioOutputFloodPin);
            if (pin != 0)
                cs->Output(out, pin, record->coolant.on, record->coolant.flag != 0);
            break;
        }
        case MotionCmd::Output:
            cs->Output(out, record->output.pin, record->output.value, record->output.flag != 0);
            break;
        case MotionCmd::OutputPWM:
            cs->OutputPWM(out, record->outputPWM.channel, record->outputPWM.flag != 0,
                          record->outputPWM.value, record->outputPWM.value2);
            break;
        default:
            if (! OutputTransfer(out, *record) && ! ControllerLost(acceptedOn))
            {
                Refused(slot, *record);
                return true;
            }
            break;
    }
    buffer.SetProcessedIdx(out);
    if (slot >= 0)
    {
        lastOutputSlot = slot;
        // A point of a merged line hands over the share of the line it lies on.
        const int64_t tag = buffer.LocateInSlot(slot, isMove ? positions : nullptr).tag;
        if (firstSentTag == 0)
            firstSentTag = tag;
        lastSentTag.store(tag, std::memory_order_relaxed);
    }
    ReleaseBehind(slot);
    return true;
}

// A run that a stop or an error ended before its program's end leaves no
// spindle turning and no coolant flowing: the program's own M5 and M9 never
// came. The requests queue behind the motion already sent, so the spindle
// stops once the machine is at rest; the interpreter's modal state follows.
void MotionEngine::SwitchOffAfterEarlyEnd()
{
    MotionCmd::Data r;
    r.type = MotionCmd::SpindleCmd;
    r.spindleCmd.command = 1;
    Output(runOpenTime.load(), -1, &r, nullptr, false);
    for (MotionCmd::Type coolant : { MotionCmd::CoolantMist, MotionCmd::CoolantFlood })
    {
        r.Initialize();
        r.type = coolant;
        r.coolant.on = 0;
        Output(runOpenTime.load(), -1, &r, nullptr, false);
    }
    if (Interpreter::InterpreterInstance != nullptr)
    {
        ModalState& modal = Interpreter::InterpreterInstance->GetState().modal;
        modal.spindle = 0;
        modal.mist = 0;
        modal.flood = 0;
    }
}

// Records well behind the one just sent are released here, on the engine
// thread, where the planner cannot be reading them at the same time. The
// planner may still look back to the start of its plan window (at most its
// read-ahead, and never more than half the ring), so that many records stay.
void MotionEngine::ReleaseBehind(int slot)
{
    const int size = buffer.GetSize();
    if (slot < 0 || size == 0)
        return;
    const int keep = std::min(std::max(SettingsData::LoadShared(EngineSettings::Current().readAhead), 2), size / 2) + 2;
    const int upTo = ((slot - keep) % size + size) % size;
    const int behind = (slot - buffer.GetFreeIdx() + size) % size;
    if (behind > keep)
        buffer.Free(upTo);
}

// The transfers, waits, markers and comments. False when a read the program
// waits for was not taken (the controller has nothing to answer it with).
bool MotionEngine::OutputTransfer(int out, const MotionCmd::Data& r)
{
    ControllerState* cs = ControllerStateInstance;
    const auto& x = r.transfer;
    const int32_t length = std::max(0, std::min(x.length, MotionCmd::Data::transferDataSize));
    auto read = [this](int32_t result) { syncPending = true; return result != 0; };
    switch (r.type)
    {
        case MotionCmd::ExtOut: cs->ExtOut(out, x.bus, x.address, x.data, length); break;
        case MotionCmd::TXOut:  cs->TXOut(out, x.data, length); break;
        case MotionCmd::I2C:
        {
            const int32_t result = cs->I2C(out, x.address, x.data, length, x.resultParam, x.readMode);
            if (x.readMode != 0) return read(result);
            break;
        }
        case MotionCmd::Input: return read(cs->Input(out, x.address, x.resultParam, x.readMode));
        case MotionCmd::ExtIn: return read(cs->ExtIn(out, x.bus, x.address, x.resultParam, x.readMode));
        case MotionCmd::Aux:   return read(cs->Aux(out, x.address, x.resultParam, x.readMode));
        case MotionCmd::THC:   cs->THC(out, r.thc.on != 0); syncPending = true; break;
        case MotionCmd::WaitInput: waitInputBit = x.address; break;
        case MotionCmd::Synchronize: cs->SendMarker(out); syncPending = true; break;
        case MotionCmd::Comment: cs->SendMarker(out); CommentAction(r); break;
        default: cs->SendMarker(out); break;
    }
    return true;
}

// A probe or a read that the controller does not offer (the simulator has no
// probe input and reads no inputs) would leave the program going on with a
// value nobody measured: the run ends, naming the line and the request.
void MotionEngine::Refused(int slot, const MotionCmd::Data& r)
{
    int line = r.line;
    juce::String what;
    switch (r.type)
    {
        case MotionCmd::Probe:
        {
            // The probe record has no line of its own; its move follows it.
            const int size = buffer.GetSize();
            const MotionCmd::Data* move = size > 0 && slot >= 0 ? buffer.Peek((slot + 1) % size) : nullptr;
            line = move != nullptr ? move->line : -1;
            what = "G38." + juce::String(r.probe.probeKind) + " (probe)";
            break;
        }
        case MotionCmd::Input: what = "M67 (input read)"; break;
        case MotionCmd::ExtIn: what = "M68 (extension input read)"; break;
        case MotionCmd::Aux:   what = "M69 (auxiliary input read)"; break;
        default:               what = "M66 (I2C read)"; break;
    }
    const bool simulator = ControllerStateInstance != nullptr && ControllerStateInstance->GetKind() == ControllerSim::simKind;
    const juce::String who = simulator ? "simulator" : "controller";
    if (line >= 0 && ! textRun.load())
        failedLine = line;
    refusedRequest = (line >= 0 ? "Line " + juce::String(line + 1) + ": the " : juce::String("The ")) + who
                   + " cannot answer " + what + ".";
}

void MotionEngine::CloseFiles()
{
    if (logFile != nullptr) { std::fclose(logFile); logFile = nullptr; }
    if (probeFile != nullptr) { std::fclose(probeFile); probeFile = nullptr; }
}

// Log and probe files only inside the log folder, as the interpreter allows
// when it builds the record; only a regular file, opened without waiting: a
// FIFO in its place would hold this thread, and with it stops and the exit,
// until someone read it. A program that asked for a file gets none: the run
// ends, naming the file and why.
std::FILE* MotionEngine::OpenDataFile(const MotionCmd::Data& r, const juce::String& name, bool append, juce::String& path)
{
    const juce::File file = Interpreter::CommentCommandRules::ResolveDataFile(name, Interpreter::CommentCommandRules::LogFolder());
    path = file == juce::File() ? name : file.getFullPathName();
    std::string why = "it is not in the log folder";
    const int fd = file == juce::File() ? -1 : FileUtil::OpenRegularForWriting(path.toStdString(), append, why);
    std::FILE* opened = fd >= 0 ? ::fdopen(fd, append ? "a" : "w") : nullptr;
    if (opened != nullptr)
        return opened;
    if (fd >= 0)
    {
        why = std::strerror(errno);
        ::close(fd);
    }
    if (refusedRequest.isEmpty())
    {
        if (r.line >= 0 && ! textRun.load())
            failedLine = r.line;
        refusedRequest = (r.line >= 0 ? "Line " + juce::String(r.line + 1) + ": the file " : juce::String("The file "))
                       + path + " cannot be opened: " + juce::String::fromUTF8(why.c_str()) + ".";
    }
    return nullptr;
}

// A write that fails (a full disk, a size limit) ends the file: it is closed,
// and the window says what was lost; the motion goes on.
void MotionEngine::WriteDataFile(std::FILE*& file, const juce::String& path, const char* text)
{
    if (file == nullptr)
        return;
    errno = 0;
    const bool written = std::fputs(text, file) >= 0 && std::fflush(file) == 0;
    if (written)
        return;
    const juce::String why = errno != 0 ? juce::String::fromUTF8(std::strerror(errno)) : juce::String("write error");
    std::fclose(file);
    file = nullptr;
    const juce::String msg = "The file " + path + " could not be written (" + why + "); nothing more is written to it.";
    AppServices::LogAdd(msg.toStdString());
    AppServices::SetStatusText(msg.toStdString());
}

void MotionEngine::CommentAction(const MotionCmd::Data& r)
{
    const juce::String text = CommentText(r);
    switch (r.comment.subtype)
    {
        case 1:
            statusMessage = text;
            AppServices::SetStatusText(text.toStdString());
            break;
        case 2:
        {
            statusMessage = text;
            syncPending = true;
            alertPending = true;
            const int bar = text.indexOfChar(1, '|');
            if (bar > 0)
                ShowAlertWindowAsync(true, text.substring(0, bar), text.substring(bar + 1));
            else
                ShowAlertWindowAsync(true, {}, text);
            break;
        }
        case 3:
            StdoutLine::Write(text.toStdString());
            AppServices::LogAdd(text.toStdString());
            break;
        case 4:
            WriteDataFile(logFile, logFileName, (text + "\n").toRawUTF8());
            break;
        case 5:
        case 6:
            if (logFile != nullptr) std::fclose(logFile);
            logFile = OpenDataFile(r, text, r.comment.subtype == 6, logFileName);
            break;
        case 7:
            if (logFile != nullptr) { std::fclose(logFile); logFile = nullptr; }
            break;
        case 8:
            if (probeFile != nullptr) std::fclose(probeFile);
            probeFile = OpenDataFile(r, text, false, probeFileName);
            break;
        case 9:
            if (probeFile != nullptr) { std::fclose(probeFile); probeFile = nullptr; }
            break;
        case 10:
        case 11:
            RunExternalProgram(text, r.comment.subtype == 11);
            break;
        default:
            break;
    }
}

void MotionEngine::RunExternalProgram(const juce::String& text, bool wait)
{
    using Rules = Interpreter::CommentCommandRules;
    const std::vector<std::string> tokens = Rules::SplitCommandLine(text.toStdString());
    if (tokens.empty())
        return;
    const juce::String name(juce::CharPointer_UTF8(tokens[0].c_str()));
    const juce::File program = Rules::ResolveProgram(name, Rules::ProfileFolder(), Rules::SearchPath());
    if (program == juce::File() || ! Rules::IsWhitelisted(program, Rules::Whitelist(), Rules::ProfileFolder(), Rules::SearchPath()))
    {
        const juce::String msg = name + " is not on whitelist!";
        AppServices::LogAdd(msg.toStdString());
        AppServices::SetStatusText(msg.toStdString());
        return;
    }
    juce::StringArray args;
    args.add(program.getFullPathName());
    for (size_t i = 1; i < tokens.size(); ++i)
        args.add(juce::String(juce::CharPointer_UTF8(tokens[i].c_str())));
    juce::ChildProcess child;
    if (! child.start(args, 0))
        return;
    // Leaving the scope closes only our end of its output pipe; a program
    // that is not waited for runs on.
    if (! wait)
        return;
    while (child.isRunning())
    {
        if (exitRequested || GetCtrl() > MotionCmd::CtrlPauseEnd)
        {
            child.kill();
            return;
        }
        juce::Thread::sleep(25);
    }
}
