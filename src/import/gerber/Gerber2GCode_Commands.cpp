// The extended commands of a Gerber file: format, units, apertures, macros,
// polarity, and the deprecated image parameters that only earn a warning.
#include "import/gerber/Gerber2GCode.h"
#include <cctype>
#include <cmath>

namespace
{
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}

double Gerber2GCode::ReadAB(const std::string& item, char letter, double keep) const
{
    const size_t at = FindAfter(item, letter, 2);
    if (at == std::string::npos) return keep;
    double v = 0;
    size_t after = 0;
    if (at >= item.size() || !ParseNumber(item, at, 0, v, after) || !WholeNumber(item, at, after)) return std::nan("");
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
        // A block repeated once in X and in Y (and the bare "SR" that ends a
        // block) is the image as drawn: noted, nothing is left out.
        if (RepeatCount(item, 'X') == 1 && RepeatCount(item, 'Y') == 1) Note(";Unsupported code SR; line:%d", line);
        else Message(";Unsupported code SR; line:%d", line);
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
        if (item.size() > 2 && !(ParseNumber(item, 2, 0, v, after) && WholeNumber(item, 2, after) && after == item.size()))
            v = std::nan("");
        if (v != 0) Message(";Unsupported & deprecated code IR; line:%d", line);
        return true;
    }
    if (StartsWith(item, "MI"))
    {
        // A value that is not read whole may mirror: said as a mirror.
        const double a = ReadAB(item, 'A', 0), b = ReadAB(item, 'B', 0);
        if (a == 1 || b == 1 || std::isnan(a) || std::isnan(b)) Message(";Unsupported & deprecated code MI; line:%d", line);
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
        // An offset of 0 moves nothing.
        if (ReadAB(item, 'A', 0) == 0 && ReadAB(item, 'B', 0) == 0) Note(";Unsupported & deprecated code IO", line);
        else Message(";Unsupported & deprecated code IO", line);
        return true;
    }
    if (StartsWith(item, "PF") || StartsWith(item, "KO") || StartsWith(item, "RO"))
    {
        const std::string text = ";Unsupported & deprecated code " + item.substr(0, 2);
        AddText("%s", text.c_str());
        // The film's name changes nothing in the image; a knockout or a
        // rotation would.
        if (StartsWith(item, "PF")) EndNote();
        else EndLine();
        return true;
    }
    if (item[0] == 'M') return true;  // M02 does not end reading: the file's end does
    const std::string two = item.substr(0, 2);
    AddText(";Unsupported & deprecated code %s; line:%d", two.c_str(), line);
    if (ChangesNothing(item)) EndNote();
    else EndLine();
    return true;
}

bool Gerber2GCode::ChangesNothing(const std::string& item)
{
    // The input code (the character set of the file itself) and the
    // attributes (what a file, an aperture or an object is for) describe the
    // image without changing it.
    for (const char* prefix : { "IC", "TF", "TA", "TO", "TD" })
        if (StartsWith(item, prefix)) return true;
    // Mirroring, rotating and scaling of later apertures, each set to what
    // they are without it.
    if (item == "LMN") return true;
    if (StartsWith(item, "LR") || StartsWith(item, "LS"))
    {
        double v = 0;
        size_t after = 0;
        const double identity = item[1] == 'R' ? 0 : 1;
        return item.size() > 2 && ParseNumber(item, 2, 0, v, after) && WholeNumber(item, 2, after) && after == item.size()
               && v == identity;
    }
    return false;
}

long Gerber2GCode::RepeatCount(const std::string& item, char letter)
{
    const size_t at = FindAfter(item, letter, 2);
    if (at == std::string::npos) return 1;
    long n = 0;
    size_t after = 0;
    // A count that is no whole number counts as a repeat.
    if (at >= item.size() || !std::isdigit(static_cast<unsigned char>(item[at])) || !ParseInt(item, at, n, after)) return 0;
    return n;
}
