/*
 * Expands compact name tables into one entry per parameter and declares them in a NamedParamTable.
 * The first call of Get builds both arrays through Expand; BySlot, Plain, NameOf and Declare then
 * read the same constant data. The array index of a system entry has to equal its slot, which
 * holds only while the runs are listed in slot order without gaps or overlaps. Slot 0 marks a
 * plain parameter, whose value lives in the table and not with the owner.
 */
#include "interpreter/tables/SystemParamTable.h"
#include "interpreter/tables/NamedParamTable.h"
#include "core/Axis.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// A run of consecutive slots: either space-separated single names sharing one
// unit kind, or one axis family ("%c" stands for the axis letter) whose kinds
// follow a pattern: 'L' linear/rotary, 'S' steps, 'N' no unit.
struct Run
{
    const char* names;
    int firstSlot;
    char kinds;         // '0'..'5' for singles, 'L', 'S', 'N' for an axis family
};

// Expand fills the array by position and does not check `firstSlot`, so each run must start where
// the previous one ended. The eight names from slot 38 end at 45, and the next run starts at 46; a
// family takes nine slots. A name added in the middle shifts the later slots, and with them the
// constants in the header and the numbers in Declare. The total must stay at `systemCount`, as
// Expand stops silently at its capacity. Where names span several literals, the space before the
// closing quote keeps two names from fusing.
const Run systemRuns[] = {
    { "_%c", 1, 'L' },
    { "_machine_%c", 10, 'L' },
    { "_probe", 19, '0' },
    { "_probe_work_%c", 20, 'L' },
    { "_probe_%c", 29, 'L' },
    { "_units _plane _distancemode _distancemode_ijk _distancemode_abc _polarmode _cyclereturnmode _feedmode",
      38, '0' },
    { "_feedspeed _feedspeed_upm _feedspeed_upr", 46, '1' },
    { "_spindlemode _spindlespeed _spindlespeed_rpm", 49, '0' },
    { "_spindlespeed_css", 52, '5' },
    { "_selected_tool _current_tool _spindle _spindle_on _spindle_cw _spindle_ccw _mist _flood _output _coord_system_num",
      53, '0' },
    { "_coord_system_%c", 63, 'L' },
    { "_coord_system_rot _trans_en _trans_a0 _trans_b0 _trans_c0 _trans_a1 _trans_b1 _trans_c1 _warp_en _custom_en "
      "_workoff", 72, '0' },
    { "_workoff_%c", 83, 'L' },
    { "_tooloff", 92, '0' },
    { "_tooloff_%c", 93, 'L' },
    { "_current_tool_dia", 102, '1' },
    { "_current_tool_off_%c", 103, 'L' },
    { "_selected_tool_dia", 112, '1' },
    { "_selected_tool_off_%c", 113, 'L' },
    { "_lathemode _axisoff", 122, '0' },
    { "_axisoff_%c", 124, 'L' },
    { "_axisscale _axisscale_i _axisscale_j _axisscale_k", 133, '0' },
    { "_axisscale_x _axisscale_y _axisscale_z", 137, '1' },
    { "_axisrot", 140, '0' },
    { "_axisrot_ang", 141, '2' },
    { "_axisrot_x _axisrot_y _axisrot_z", 142, '1' },
    { "_toolcomp", 145, '0' },
    { "_toolcomp_dia", 146, '1' },
    { "_blendmode", 147, '0' },
    { "_blend_tol _blend_camtol", 148, '1' },
    { "_home1_%c", 150, 'L' },
    { "_home2_%c", 159, 'L' },
    { "_motion _level", 168, '0' },
    { "_cam_offset_x _cam_offset_y", 170, '1' },
    { "_returnvalue _hw_isinit _hw_isvalid _hw_serial _hw_version", 172, '0' },
    { "_hw_motor_%c", 177, 'L' },
    { "_hw_machine_%c", 186, 'L' },
    { "_hw_speed _hw_accel", 195, '1' },
    { "_hw_spindle _hw_bufferavail _hw_bufferempty _hw_bufferutil _hw_sourceidx _line _hw_output "
      "_hw_output_freq1 _hw_output_duty1 _hw_output_freq2 _hw_output_duty2 _hw_output_freq3 _hw_output_duty3 "
      "_hw_extin1 _hw_extin2 _hw_extout1 _hw_extout2 _hw_input _hw_limit _hw_jog _hw_jogpot _hw_ctrl "
      "_hw_aux1 _hw_aux2 _hw_aux3 _hw_aux4 _hw_error _hw_spindleidx_rpm _hw_spindleidx_val "
      "_hw_spindle_rpm _hw_spindle_dir _hw_spindle_val _hw_mpg_rpm _hw_mpg_dir _hw_mpg_val "
      "_hw_enc_rpm _hw_enc_dir _hw_enc_val _file_size _file_linecount", 197, '0' },
    { "_file_totallen", 237, '1' },
    { "_file_totaltime _file_limit", 238, '0' },
    { "_file_min_%c", 240, 'L' },
    { "_file_max_%c", 249, 'L' },
    { "_file_mintrav_%c", 258, 'L' },
    { "_file_maxtrav_%c", 267, 'L' },
    { "_file_minfeed_%c", 276, 'L' },
    { "_file_maxfeed_%c", 285, 'L' },
    { "_motorspu_%c", 294, 'S' },
    { "_motorspeed_%c", 303, 'L' },
    { "_motoracc_%c", 312, 'L' },
    { "_motordec_%c", 321, 'L' },
    { "_motorlimit_%cm", 330, 'L' },
    { "_motorlimit_%cp", 339, 'L' },
    { "_motorlimit_%cm_en", 348, 'N' },
    { "_motorlimit_%cp_en", 357, 'N' },
    { "_motion_maxspeed _motion_maxacc _motion_maxdec", 366, '1' },
    { "_motionrange_%cm", 369, 'L' },
    { "_motionrange_%cp", 378, 'L' },
    { "_motionrange_%cm_en", 387, 'N' },
    { "_motionrange_%cp_en", 396, 'N' },
    { "_home_order_%c", 405, 'N' },
    { "_home_dir_%c", 414, 'N' },
    { "_home_pos_%c", 423, 'L' },
    { "_homeswitch_hysteresis", 432, '1' },
    { "_limit_%cm_pin", 433, 'N' },
    { "_limit_%cp_pin", 442, 'N' },
    { "_sensor1_pin _sensor2_pin", 451, '0' },
    { "_speed_traverse _speed_traverseabc _speed_feed _speed_home _speed_probe", 453, '1' },
    { "_speed_spindle", 458, '0' },
    { "_sensor_x _sensor_y _sensor_z _sensor_sizeZ _sensor_sizeXY _sensor_distZ _sensor_distXY", 459, '1' },
    { "_io_spindle_onoff _io_spindle_dir _io_spindle_speed _io_spindle_speed_min _io_spindle_speed_max "
      "_io_spindle_pwm _io_spindle_pwm_freq _io_spindle_rc _io_spindle_start _io_spindle_stop "
      "_io_coolant_mist _io_coolant_flood _selected_gcode", 466, '0' },
    { "_selected_gcode_%c", 479, 'L' },
    { "_selected_gcode_line", 488, '0' },
    { "_selected_gcode_clearance", 489, '1' },
    { "_selected_gcode_plungefeed", 490, '1' },
};

// Seven single names and two families of nine make 25, the value of `plainCount`. They share slot
// 0, so only the position tells them apart.
const Run plainRuns[] = {
    { "_lastm _lastm_p _lastm_q _lastm_r _start_firstline _start_lastline _toolnumber_dlg", 0, '0' },
    { "_coord_%c_dlg", 0, 'L' },
    { "_coord_%c_en_dlg", 0, 'N' },
};

// One run can give two kinds: with 'S', a linear axis gets StepsPerMm and a rotary one
// StepsPerDegree. InProgramUnits converts only the former for a program in inches.
int FamilyKind(char pattern, int axis)
{
    if (pattern == 'N') return SystemParamTable::NoUnit;
    const bool rotary = Axis::IsRotary(axis);
    if (pattern == 'S') return rotary ? SystemParamTable::StepsPerDegree : SystemParamTable::StepsPerMm;
    return rotary ? SystemParamTable::Angle : SystemParamTable::Length;
}

// Appends the entries of one run to `out` (room for `capacity`); plain
// parameters get slot 0 (`slotStep` 0).
void Expand(const Run& run, SystemParamTable::Entry* out, int capacity, int& count, int slotStep)
{
    int slot = run.firstSlot;
    const char* family = std::strstr(run.names, "%c");
    if (family != nullptr)
    {
        for (int axis = 0; axis < 9 && count < capacity; ++axis, slot += slotStep)
        {
            SystemParamTable::Entry& e = out[count++];
            // The run's text serves as the format, so it may hold no conversion besides the one
            // `%c`. `_workoff_%c` gives `_workoff_x` at slot 83 through to `_workoff_w` at 91.
            std::snprintf(e.name, sizeof(e.name), run.names, std::tolower(Axis::Letters[axis]));
            e.slot = slot;
            e.unitKind = FamilyKind(run.kinds, axis);
        }
        return;
    }
    for (const char* p = run.names; *p != 0 && count < capacity; slot += slotStep)
    {
        const char* end = std::strchr(p, ' ');
        const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        SystemParamTable::Entry& e = out[count++];
        // The name is not terminated inside the run, so the precision cuts it at `n` characters.
        std::snprintf(e.name, sizeof(e.name), "%.*s", static_cast<int>(n), p);
        e.slot = slot;
        // The digits match UnitKind: '1' - '0' is 1, Length.
        e.unitKind = run.kinds - '0';
        p += n;
        while (*p == ' ') ++p;
    }
}

struct Tables
{
    SystemParamTable::Entry system[SystemParamTable::systemCount + 1];   // index = slot
    SystemParamTable::Entry plain[SystemParamTable::plainCount];

    Tables()
    {
        // Slot 0 stays an empty entry; runs are written in slot order.
        std::memset(this, 0, sizeof(*this));
        // Starting at 1 makes index and slot agree; from 0, each name would sit one place too low.
        int count = 1;
        for (const Run& r : systemRuns) Expand(r, system, SystemParamTable::systemCount + 1, count, 1);
        int plainCount = 0;
        for (const Run& r : plainRuns) Expand(r, plain, SystemParamTable::plainCount, plainCount, 0);
    }
};

const Tables& Get()
{
    // A local static is built once, on first use, even if several threads arrive together.
    static const Tables tables;
    return tables;
}
}

const SystemParamTable::Entry* SystemParamTable::BySlot(int slot)
{
    if (slot < 1 || slot > systemCount) return nullptr;
    return &Get().system[slot];
}

const SystemParamTable::Entry* SystemParamTable::Plain(int i)
{
    if (i < 0 || i >= plainCount) return nullptr;
    return &Get().plain[i];
}

const char* SystemParamTable::NameOf(int slot)
{
    const Entry* e = BySlot(slot);
    return e != nullptr ? e->name : "";
}

int SystemParamTable::Declare(NamedParamTable& table, double returnValue)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const Tables& t = Get();
    int declared = 0;
    // A slot other than 0 makes Set treat this as a declaration, so neither owner nor journal is
    // called. With an owner, the initial value lasts only until Get asks for the live one.
    for (int slot = 1; slot <= systemCount; ++slot)
    {
        const Entry& e = t.system[slot];
        double initial = 0.0;
        if (slot >= 29 && slot <= 37) initial = nan;            // _probe_<axis>: no trip yet
        else if (slot == 172) initial = returnValue;            // _returnvalue
        if (table.Set(e.name, e.slot, e.unitKind, initial) != nullptr) ++declared;
    }
    // These pass slot 0, which Set treats as plain writes, so a journal attached to the table
    // hears of them.
    for (const Entry& e : t.plain)
        if (table.Set(e.name, 0, e.unitKind, 0.0) != nullptr) ++declared;
    // This is 515 when every entry was stored, and less when memory ran out for some.
    return declared;
}

bool SystemParamTable::IsPersistent(int slot)
{
    // The second range covers both home families at once because they are adjacent: 150 to 158 and
    // 159 to 167. The first is 83 to 91, so slot 92 is not persistent.
    return (slot >= workOffsetSlot && slot < workOffsetSlot + 9) || (slot >= home1Slot && slot < home2Slot + 9);
}
