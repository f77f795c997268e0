// The extended commands of a Gerber file: format, units, apertures, macros,
// polarity, and the deprecated image parameters that only earn a warning.
#include "import/gerber/Gerber2GCode.h"

namespace
{
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}

double Gerber2GCode::ReadAB(const std::string& item, char letter, double keep) const
{
    const size_t at = FindAfter(item, letter, 2);
    double v = keep;
    size_t after = 0;
    if (at != std::string::npos && at < item.size()) ParseNumber(item, at, 0, v, after);
    return v;
}

bool Gerber2GCode::Command(const std::string& item, int line)
{
    if (StartsWith(item, "FS"))
    {
        ParseFormat(item);
        return true;
    }
    if (StartsWith(item, "MO"))
    {
        if (StartsWith(item, "MOIN")) metric = false;
        else if (StartsWith(item, "MOMM")) metric = true;
        else
        {
            Message(";ERROR: MO; line:%d", line);
            return false;
        }
        return true;
    }
    if (StartsWith(item, "AD"))
    {
        if (DefineAperture(item, line)) return true;
        Message(";ERROR: AD; line:%d", line);
        return false;
    }
    if (StartsWith(item, "AM"))
    {
        DefineMacro(item);
        return true;
    }
    if (StartsWith(item, "SR"))
    {
        Message(";Unsupported code SR; line:%d", line);
        return true;
    }
    if (StartsWith(item, "LP"))
    {
        if (StartsWith(item, "LPD")) clearPolarity = false;
        else if (StartsWith(item, "LPC")) clearPolarity = true;
        else
        {
            Message(";ERROR: LP; line:%d", line);
            return false;
        }
        return true;
    }
    return Deprecated(item, line);
}

bool Gerber2GCode::Deprecated(const std::string& item, int line)
{
    if (StartsWith(item, "AS"))
    {
        if (!StartsWith(item, "ASAXBY")) Message(";Unsupported & deprecated code AS; line:%d", line);
        return true;
    }
    if (StartsWith(item, "IN") || StartsWith(item, "LN")) return true;
    if (StartsWith(item, "IP"))
    {
        if (StartsWith(item, "IPNEG")) Message(";Unsupported & deprecated code IP; line:%d", line);
        else if (!StartsWith(item, "IPPOS"))
        {
            Message(";ERROR: IP; line:%d", line);
            return false;
        }
        return true;
    }
    if (StartsWith(item, "IR"))
    {
        double v = 0;
        size_t after = 0;
        if (item.size() > 2) ParseNumber(item, 2, 0, v, after);
        if (v != 0) Message(";Unsupported & deprecated code IR; line:%d", line);
        return true;
    }
    if (StartsWith(item, "MI"))
    {
        if (ReadAB(item, 'A', 0) == 1 || ReadAB(item, 'B', 0) == 1)
            Message(";Unsupported & deprecated code MI; line:%d", line);
        return true;
    }
    if (StartsWith(item, "OF"))
    {
        if (ReadAB(item, 'A', 0) != 0 || ReadAB(item, 'B', 0) != 0)
            Message(";Unsupported & deprecated code OF; line:%d", line);
        return true;
    }
    if (StartsWith(item, "SF"))
    {
        if (ReadAB(item, 'A', 1) != 1 || ReadAB(item, 'B', 1) != 1) Message(";Unsupported & deprecated code SF", line);
        return true;
    }
    if (StartsWith(item, "IJ"))
    {
        if (!(item == "IJ" || StartsWith(item, "IJALBL"))) Message(";Unsupported & deprecated code IJ; line:%d", line);
        return true;
    }
    if (StartsWith(item, "IO"))
    {
        Message(";Unsupported & deprecated code IO", line);
        return true;
    }
    if (StartsWith(item, "PF") || StartsWith(item, "KO") || StartsWith(item, "RO"))
    {
        const std::string text = ";Unsupported & deprecated code " + item.substr(0, 2);
        AddText("%s", text.c_str());
        EndLine();
        return true;
    }
    if (item[0] == 'M') return true;  // M02 does not end reading: the file's end does
    const std::string two = item.substr(0, 2);
    AddText(";Unsupported & deprecated code %s; line:%d", two.c_str(), line);
    EndLine();
    return true;
}
