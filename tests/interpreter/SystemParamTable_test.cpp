/*
 * Pins down the fixed list of system parameters: which name owns which slot, its unit kind, and
 * what declaring the list does to a parameter table. Entries come in two groups, numbered ones
 * reached by slot from 1 up and plain ones reached by index, whose slot is 0. The first two tests
 * read the static list alone; the last one declares it into a table that already holds two
 * entries.
 */
#include "interpreter/tables/NamedParamTable.h"
#include "interpreter/tables/SystemParamTable.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

namespace
{
// Lower-cases a name so that duplicates are found regardless of case, as the parameter table looks
// names up. The cast to unsigned char is needed because tolower is undefined for negative char
// values.
std::string Folded(const char* name)
{
    std::string s(name);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}

TEST(SystemParamTable, EverySlotHasOneNameOfItsOwn)
{
    std::set<std::string> names;
    for (int slot = 1; slot <= SystemParamTable::systemCount; ++slot)
    {
        const SystemParamTable::Entry* e = SystemParamTable::BySlot(slot);
        ASSERT_NE(e, nullptr) << slot;
        EXPECT_EQ(e->slot, slot);
        EXPECT_EQ(e->name[0], '_') << slot;
        // One set serves both loops, so a plain name that repeats a numbered one fails too; insert
        // reports false for a name already there.
        EXPECT_TRUE(names.insert(Folded(e->name)).second) << e->name;
    }
    for (int i = 0; i < SystemParamTable::plainCount; ++i)
    {
        const SystemParamTable::Entry* e = SystemParamTable::Plain(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->slot, 0);
        EXPECT_TRUE(names.insert(Folded(e->name)).second) << e->name;
    }
    // The total is 490 numbered names plus 25 plain ones. The null results below fix both ends:
    // slots run from 1 to 490 and plain indexes from 0 to 24.
    EXPECT_EQ(names.size(), 515u);
    EXPECT_EQ(SystemParamTable::BySlot(0), nullptr);
    EXPECT_EQ(SystemParamTable::BySlot(491), nullptr);
    EXPECT_EQ(SystemParamTable::Plain(25), nullptr);
    // An unknown slot gives an empty string, not null; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(SystemParamTable::NameOf(491), "");
}

TEST(SystemParamTable, NamesSlotsAndUnitKinds)
{
    struct Row { const char* name; int slot; int kind; };
    // Many rows sit at the edges of a group, so an entry added or dropped inside it shows up as a
    // shift. For example, _motorlimit_wp must end at 347 and _motorlimit_xm_en follow at 348.
    // Letter case in the names counts here, unlike in lookup.
    const Row rows[] = {
        { "_x", 1, 1 }, { "_a", 4, 2 }, { "_w", 9, 1 }, { "_machine_c", 15, 2 }, { "_probe", 19, 0 },
        { "_probe_work_c", 25, 2 }, { "_probe_x", 29, 1 }, { "_units", 38, 0 }, { "_feedmode", 45, 0 },
        { "_feedspeed_upr", 48, 1 }, { "_spindlespeed", 50, 0 }, { "_spindlespeed_css", 52, 5 },
        { "_output", 61, 0 }, { "_coord_system_num", 62, 0 }, { "_coord_system_rot", 72, 0 },
        { "_trans_c0", 76, 0 }, { "_custom_en", 81, 0 }, { "_workoff", 82, 0 }, { "_workoff_x", 83, 1 },
        { "_tooloff_b", 97, 2 }, { "_current_tool_dia", 102, 1 }, { "_selected_tool_off_w", 121, 1 },
        { "_lathemode", 122, 0 }, { "_axisoff_w", 132, 1 }, { "_axisscale_k", 136, 0 }, { "_axisscale_x", 137, 1 },
        { "_axisrot", 140, 0 }, { "_axisrot_ang", 141, 2 }, { "_axisrot_z", 144, 1 }, { "_blendmode", 147, 0 },
        { "_blend_camtol", 149, 1 }, { "_home1_x", 150, 1 }, { "_home2_z", 161, 1 }, { "_level", 169, 0 },
        { "_cam_offset_y", 171, 1 }, { "_returnvalue", 172, 0 }, { "_hw_version", 176, 0 },
        { "_hw_machine_b", 190, 2 }, { "_hw_accel", 196, 1 }, { "_hw_spindle", 197, 0 }, { "_line", 202, 0 },
        { "_hw_ctrl", 218, 0 }, { "_hw_enc_val", 234, 0 }, { "_file_linecount", 236, 0 },
        { "_file_totallen", 237, 1 }, { "_file_limit", 239, 0 }, { "_file_min_x", 240, 1 },
        { "_file_maxfeed_w", 293, 1 }, { "_motorspu_x", 294, 3 }, { "_motorspu_a", 297, 4 },
        { "_motorspu_w", 302, 3 }, { "_motorlimit_xm", 330, 1 }, { "_motorlimit_wp", 347, 1 },
        { "_motorlimit_xm_en", 348, 0 }, { "_motion_maxdec", 368, 1 }, { "_motionrange_cp_en", 401, 0 },
        { "_home_dir_w", 422, 0 }, { "_home_pos_c", 428, 2 }, { "_homeswitch_hysteresis", 432, 1 },
        { "_limit_xm_pin", 433, 0 }, { "_limit_wp_pin", 450, 0 }, { "_sensor2_pin", 452, 0 },
        { "_speed_probe", 457, 1 }, { "_speed_spindle", 458, 0 }, { "_sensor_sizeZ", 462, 1 },
        { "_sensor_distXY", 465, 1 }, { "_io_coolant_flood", 477, 0 }, { "_selected_gcode", 478, 0 },
        { "_selected_gcode_w", 487, 1 }, { "_selected_gcode_line", 488, 0 },
        { "_selected_gcode_clearance", 489, 1 }, { "_selected_gcode_plungefeed", 490, 1 },
    };
    for (const Row& r : rows)
    {
        const SystemParamTable::Entry* e = SystemParamTable::BySlot(r.slot);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, r.name);
        EXPECT_EQ(e->unitKind, r.kind) << r.name;
    }
    // Plain entries have no slot, so their position in the list is what is checked.
    EXPECT_STREQ(SystemParamTable::Plain(0)->name, "_lastm");
    EXPECT_STREQ(SystemParamTable::Plain(7)->name, "_coord_x_dlg");
    EXPECT_EQ(SystemParamTable::Plain(10)->unitKind, 2);     // _coord_a_dlg
    EXPECT_STREQ(SystemParamTable::Plain(24)->name, "_coord_w_en_dlg");
    EXPECT_EQ(SystemParamTable::Plain(24)->unitKind, 0);
}

TEST(SystemParamTable, DeclareSetsInitialValuesAndKeepsExistingSlots)
{
    NamedParamTable t;
    t.Set("_start_firstline", 0, 0, 12);
    t.Set("_UNITS", 0, 0, 5);                   // a plain entry made before the declarations
    // Returns the number of entries declared, 515, including the two that were there already. The
    // count below is also 515, which shows that those two were reused and not doubled, even though
    // one is spelled in another case.
    EXPECT_EQ(SystemParamTable::Declare(t, 3.5), 515);
    EXPECT_EQ(t.Count(), 515);
    // NaN is unequal to itself, so it needs isnan; _probe_work_y, by contrast, starts at 0.
    EXPECT_TRUE(std::isnan(t.Find("_probe_y")->value));
    EXPECT_EQ(t.Find("_probe_work_y")->value, 0);
    // The second argument of Declare becomes the initial value of _returnvalue.
    EXPECT_EQ(t.Find("_returnvalue")->value, 3.5);
    // The 12 set beforehand is overwritten, so declaring again also resets values.
    EXPECT_EQ(t.Find("_start_firstline")->value, 0);
    // The existing entry keeps its spelling and its lookup slot 0, although the list gives _units
    // slot 38; only its value goes from 5 to 0. A name that was new to the table, such as
    // _hw_motor_c, takes slot and unit kind from the list.
    const NamedParam* units = t.Find("_units");
    EXPECT_STREQ(units->name, "_UNITS");
    EXPECT_EQ(units->lookupSlot, 0);
    EXPECT_EQ(units->value, 0);
    EXPECT_EQ(t.Find("_hw_motor_c")->lookupSlot, 182);
    EXPECT_EQ(t.Find("_hw_motor_c")->unitKind, 2);
}
