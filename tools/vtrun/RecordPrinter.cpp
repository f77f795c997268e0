#include "RecordPrinter.h"
#include <cstdio>
#include <cstring>

namespace vtrun
{
namespace
{
using Data = MotionCmd::Data;

void Number(std::string& out, double v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.4f", v);
    out += std::strcmp(text, "-0.0000") == 0 ? "0.0000" : text;
}

void Double(std::string& out, const char* name, double v)
{
    out += ' ';
    out += name;
    out += '=';
    Number(out, v);
}

void Int(std::string& out, const char* name, long v)
{
    out += ' ';
    out += name;
    out += '=';
    out += std::to_string(v);
}

void Vector(std::string& out, const char* name, const double* v, int n)
{
    out += ' ';
    out += name;
    out += '=';
    for (int i = 0; i < n; ++i)
    {
        if (i > 0) out += ',';
        Number(out, v[i]);
    }
}

void Move(std::string& out, const Data& r)
{
    const Data::MovePayload& m = r.move;
    Vector(out, "startPosition", m.startPosition, 9);
    Vector(out, "position", m.position, 9);
    Double(out, "speed", m.speed);
    Int(out, "speedMode", m.speedMode);
    Double(out, "programmedSpeed", m.programmedSpeed);
    // Only probe moves set these; other moves print without them.
    if (r.expectSignal != 0 || m.stopAtEnd != 0 || m.controllerFlags != 0 || m.limitCheck != 0)
    {
        Int(out, "expectSignal", r.expectSignal);
        Int(out, "stopAtEnd", m.stopAtEnd);
        Int(out, "controllerFlags", m.controllerFlags);
        Int(out, "limitCheck", m.limitCheck);
    }
    if (r.type != MotionCmd::MoveArc) return;
    Int(out, "plane", m.plane);
    Double(out, "radius", m.radius);
    Vector(out, "center", m.center, 3);
    Double(out, "angle", m.angle);
    Double(out, "angleStart", m.angleStart);
    Double(out, "angleEnd", m.angleEnd);
    Vector(out, "helixOffset", m.helixOffset, 3);
    Vector(out, "planeNormal", m.planeNormal, 3);
    Double(out, "arcLength", m.arcLength);
}

void Begin(std::string& out, const Data& r)
{
    Vector(out, "position", r.begin.position, 9);
    Vector(out, "backlash", r.begin.backlash, 9);
    Int(out, "beginArg", r.begin.beginArg);
}

void Probe(std::string& out, const Data& r)
{
    Int(out, "probeKind", r.probe.probeKind);
    Int(out, "probeArg", r.probe.probeArg);
}

void Delay(std::string& out, const Data& r)
{
    Double(out, "seconds", r.delay.seconds);
    Int(out, "syncAfter", r.delay.syncAfter);
}

void SetPosition(std::string& out, const Data& r)
{
    Int(out, "axisMask", r.setPosition.axisMask);
    Vector(out, "positions", r.setPosition.positions, 9);
}

void Pause(std::string& out, const Data& r) { Int(out, "optional", r.pause.optional); }

void Spindle(std::string& out, const Data& r)
{
    Int(out, "direction", r.spindle.direction);
    Double(out, "rpm", r.spindle.rpm);
    Int(out, "flag", r.spindle.flag);
}

void SpindleCmd(std::string& out, const Data& r)
{
    Int(out, "command", r.spindleCmd.command);
    Int(out, "flag", r.spindleCmd.flag);
}

void Coolant(std::string& out, const Data& r)
{
    Int(out, "on", r.coolant.on);
    Int(out, "flag", r.coolant.flag);
}

void Output(std::string& out, const Data& r)
{
    Int(out, "pin", r.output.pin);
    Int(out, "value", r.output.value);
    Int(out, "flag", r.output.flag);
}

void OutputPWM(std::string& out, const Data& r)
{
    Int(out, "channel", r.outputPWM.channel);
    Double(out, "value", r.outputPWM.value);
    Double(out, "value2", r.outputPWM.value2);
    Int(out, "flag", r.outputPWM.flag);
}

void Transfer(std::string& out, const Data& r)
{
    const Data::TransferPayload& t = r.transfer;
    Int(out, "bus", t.bus);
    Int(out, "address", t.address);
    Int(out, "length", t.length);
    out += " data=";
    const int n = t.length < 0 ? 0 : (t.length > Data::transferDataSize ? Data::transferDataSize : t.length);
    for (int i = 0; i < n; ++i)
    {
        char hex[4];
        std::snprintf(hex, sizeof(hex), i > 0 ? ",%02X" : "%02X", t.data[i]);
        out += hex;
    }
    Int(out, "resultParam", t.resultParam);
    Int(out, "readMode", t.readMode);
}

void THC(std::string& out, const Data& r) { Int(out, "on", r.thc.on); }

void MotionMode(std::string& out, const Data& r)
{
    Int(out, "blend", r.motionMode.blend);
    Double(out, "tolerance", r.motionMode.tolerance);
}

void Comment(std::string& out, const Data& r)
{
    Int(out, "subtype", r.comment.subtype);
    out += " text=\"";
    out.append(r.comment.text, strnlen(r.comment.text, Data::commentTextSize));
    out += '"';
}

struct Row
{
    MotionCmd::Type type;
    void (*fields)(std::string&, const Data&);
};

const Row rows[] = {
    { MotionCmd::Begin, Begin },          { MotionCmd::MoveTraverse, Move },  { MotionCmd::MoveLine, Move },
    { MotionCmd::MoveArc, Move },         { MotionCmd::Probe, Probe },        { MotionCmd::Delay, Delay },
    { MotionCmd::SetPosition, SetPosition }, { MotionCmd::Pause, Pause },     { MotionCmd::Spindle, Spindle },
    { MotionCmd::SpindleCmd, SpindleCmd }, { MotionCmd::CoolantMist, Coolant }, { MotionCmd::CoolantFlood, Coolant },
    { MotionCmd::Output, Output },        { MotionCmd::OutputPWM, OutputPWM }, { MotionCmd::ExtOut, Transfer },
    { MotionCmd::TXOut, Transfer },       { MotionCmd::I2C, Transfer },       { MotionCmd::Input, Transfer },
    { MotionCmd::ExtIn, Transfer },       { MotionCmd::Aux, Transfer },       { MotionCmd::THC, THC },
    { MotionCmd::WaitInput, Transfer },   { MotionCmd::MotionMode, MotionMode }, { MotionCmd::Comment, Comment },
};
}

std::string RecordPrinter::Format(const MotionCmd::Data& record)
{
    std::string out = MotionCmd::Typ2Str(record.type).toStdString();
    Int(out, "line", record.line);
    for (const Row& row : rows)
        if (row.type == record.type) row.fields(out, record);
    return out;
}

std::string RecordPrinter::FormatPoint(int line, const double* position, int kind, double feed)
{
    std::string out = "point";
    Int(out, "line", line);
    Int(out, "kind", kind);
    Double(out, "feed", feed);
    Vector(out, "pos", position, 9);
    return out;
}
}
