/*
 * Turns the simulator's callbacks into rows in the order the requests were made. Accepted stores
 * the slot's line and note and counts queued requests; Executed counts those that have run and has
 * Write format the row. An unqueued request that executes while the two counts differ is copied
 * into `held`, marked with the queued total at that moment, and WriteHeld releases it once `ran`
 * reaches the mark. The mutex covers the counts and the held list as well as the files.
 */
#include "fakes/SimTraceRecorder.h"
#include <algorithm>

namespace
{
using W = RunTraceWriter;
using R = ControllerSimRequest;

std::string Flag(bool b) { return b ? "1" : "0"; }
}

SimTraceRecorder::SimTraceRecorder(std::string points, std::string calls, SlotInfoFn fn)
    : files(std::move(points), std::move(calls)), slotInfo(std::move(fn))
{
}

bool SimTraceRecorder::Close()
{
    std::lock_guard<std::mutex> g(lock);
    return files.Close();
}

void SimTraceRecorder::Accepted(const ControllerSimRequest& p)
{
    RunTraceWriter::SlotInfo info;
    // Asked for before the mutex is taken, so the callback never runs under it. A negative slot
    // has no record and keeps the default line of -1.
    if (slotInfo && p.slot >= 0) info = slotInfo(p.slot);
    std::lock_guard<std::mutex> g(lock);
    // A slot used again replaces its earlier entry, so InfoOf answers for the latest request
    // accepted in it.
    if (p.slot >= 0) known[p.slot] = std::move(info);
    if (p.IsQueued()) ++queued;
}

RunTraceWriter::SlotInfo SimTraceRecorder::InfoOf(int32_t slot)
{
    // Reads `known` without locking, so the caller must hold the mutex. An unknown slot gives line
    // -1 and an empty note.
    const auto it = known.find(slot);
    return it != known.end() ? it->second : RunTraceWriter::SlotInfo {};
}

void SimTraceRecorder::Executed(int64_t cycle, const ControllerSimRequest& p)
{
    std::lock_guard<std::mutex> g(lock);
    if (p.IsQueued())
    {
        // The row comes before the count goes up and the held rows are released, which keeps a
        // request made after this one below it in the file.
        Write(cycle, p, InfoOf(p.slot));
        ++ran;
        WriteHeld(cycle);
        return;
    }
    if (p.type == ControllerSimRequest::PktEmergencyStop && p.mode != 0)
    {
        // The queue was emptied: what waited in it will never run.
        ran = queued;
        // No mark can exceed `queued`, so with the counts equal this writes out the whole list,
        // and the stop itself then takes the direct path below.
        WriteHeld(cycle);
    }
    // Writing directly is right only when nothing made earlier is still waiting. Otherwise the
    // slot's info is copied along with the request, because the slot may be accepted again before
    // the row is written.
    if (ran == queued && held.empty())
        Write(cycle, p, InfoOf(p.slot));
    else
        held.push_back({ p, InfoOf(p.slot), queued });
}

void SimTraceRecorder::WriteHeld(int64_t cycle)
{
    size_t k = 0;
    // Marks never decrease along the list, since `queued` only grows, so the first entry that is
    // not due ends the scan. A Flush executed with 3 requests accepted and 1 run gets mark 3 and
    // waits until `ran` is 3.
    for (; k < held.size() && held[k].after <= ran; ++k)
        Write(cycle, held[k].request, held[k].info);
    held.erase(held.begin(), held.begin() + (std::ptrdiff_t) k);
}

void SimTraceRecorder::Write(int64_t cycle, const ControllerSimRequest& p, const RunTraceWriter::SlotInfo& info)
{
    const int line = info.line;
    // Supplies the cycle, slot and line, so the cases below build just their own arguments.
    auto call = [&](const char* op, const std::string& args) { files.Call(cycle, op, p.slot, line, args); };
    switch (p.type)
    {
        // Moves are the one type that goes to the points file; the other cases write to the calls
        // file.
        case R::PktMove: files.Point(cycle, p.slot, line, p.steps); break;
        case R::PktMarker:
        {
            const std::string& note = info.note;
            call("SendMarker", note.empty() ? "" : "record=" + note);
            break;
        }
        case R::PktBacklash: call("MoveBacklash", "backlash=" + W::Join16(p.backlash, R::axes)); break;
        case R::PktSetPosition:
            call("SetPosition", "mask=" + std::to_string(p.mask) + " steps=" + W::Join(p.steps, R::axes));
            break;
        case R::PktDelay: call("Delay", "seconds=" + W::Num(p.seconds)); break;
        case R::PktSpindle:
            call("Spindle", "direction=" + std::to_string(p.direction) + " immediate=" + Flag(p.immediate)
                                + " speed=" + W::Num(p.requestedSpeed));
            break;
        case R::PktSpindleCmd:
            call("SpindleCmd", "command=" + std::to_string(p.command) + " immediate=" + Flag(p.immediate));
            break;
        case R::PktOutput:
            call("Output", "pin=" + std::to_string(p.pin) + " value=" + std::to_string(p.value)
                               + " immediate=" + Flag(p.immediate));
            break;
        case R::PktPWM:
            call("OutputPWM", "channel=" + std::to_string(p.channel) + " immediate=" + Flag(p.immediate)
                                  + " frequency=" + W::Num(p.frequency) + " duty=" + W::Num(p.duty));
            break;
        case R::PktExtOut:
            // `length` is printed as the request gives it, but the dump stops at maxData bytes, so
            // the hex text can be shorter than the length suggests.
            call("ExtOut", "port=" + std::to_string(p.port) + " bitMode=" + std::to_string(p.pin) + " length="
                               + std::to_string(p.length) + " data=" + W::Hex(p.data, std::min(p.length, R::maxData)));
            break;
        case R::PktBegin:
            call("Begin", "mode=" + std::to_string(p.mode) + " steps=" + W::Join(p.steps, R::axes));
            break;
        case R::PktEnd: files.CallNoSlot(cycle, "End", ""); break;
        case R::PktEmergencyStop: files.CallNoSlot(cycle, "EmergencyStop", "on=" + Flag(p.mode != 0)); break;
        case R::PktFlush: call("Flush", ""); break;
        case R::PktDiscardPending: files.CallNoSlot(cycle, "DiscardPending", ""); break;
        case R::PktProbe: call("Probe", "kind=" + std::to_string(p.value)); break;
        case R::PktTXOut:
            call("TXOut", "length=" + std::to_string(p.length) + " data=" + W::Hex(p.data, std::min(p.length, R::maxData)));
            break;
        case R::PktI2C:
            call("I2C", "address=" + std::to_string(p.address) + " length=" + std::to_string(p.length)
                            + " resultParam=" + std::to_string(p.resultParam) + " readMode=" + std::to_string(p.readMode)
                            + " data=" + W::Hex(p.data, std::min(p.length, R::maxData)));
            break;
        case R::PktInput:
            call("Input", "address=" + std::to_string(p.address) + " resultParam=" + std::to_string(p.resultParam)
                              + " readMode=" + std::to_string(p.readMode));
            break;
        case R::PktExtIn:
            call("ExtIn", "bus=" + std::to_string(p.bus) + " address=" + std::to_string(p.address)
                              + " resultParam=" + std::to_string(p.resultParam) + " readMode=" + std::to_string(p.readMode));
            break;
        case R::PktAux:
            call("Aux", "address=" + std::to_string(p.address) + " resultParam=" + std::to_string(p.resultParam)
                            + " readMode=" + std::to_string(p.readMode));
            break;
        case R::PktTHC: call("THC", "on=" + Flag(p.value != 0)); break;
        // A type without a case gives no row, though Executed has still counted it if it was
        // queued.
        default: break;
    }
}
