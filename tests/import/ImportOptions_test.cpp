// The import option records meet the settings record through their field
// lists: a new record holds the settings' defaults, a record read from the
// settings and stored back changes nothing, and flags read as the settings
// file's Flag rule reads them.
#include "ImportTestSupport.h"
#include "core/CoreInstances.h"
#include "import/ImportCADOptions.h"
#include "import/drill/ImportNCDrillOptions.h"
#include "import/gerber/ImportGerberOptions.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Over every listed field: `a` and `b` agree; `s` changed away from its value.
#define VT_SAME(P, name, dflt) EXPECT_EQ(a.P##name, b.P##name) << #P #name;
// Pastes prefix, group and name into one settings field: importCAD_, TopOn and Pause give
// importCAD_TopOnPause.
#define VT_SAME_EVENT(P, group, name) EXPECT_EQ(a.P##group##name, b.P##group##name) << #P #group #name;
#define VT_SAME_GROUP(P, group) VT_IMPORT_EVENT_FIELDS(VT_SAME_EVENT, P, group)
// Gives 0 or 1 and always crosses the "above zero" line: 2 becomes 0, -1 becomes 1.
#define VT_FLIP(P, name, dflt) s.P##name = s.P##name > 0 ? 0 : 1;
// For fields that are not flags: adding 3 makes the value differ whatever it was.
#define VT_SHIFT(P, name, dflt) s.P##name += 3;
#define VT_CHANGE_EVENT(P, group, name) s.P##group##name = s.P##group##name > 0 ? 0 : 1;
#define VT_CHANGE_GROUP(P, group) VT_IMPORT_EVENT_FIELDS(VT_CHANGE_EVENT, P, group)

// The comparing macros use the names a and b directly, so the parameters must keep them; ChangeAll
// depends on s in the same way.
void Same(const SettingsData& a, const SettingsData& b)
{
    VT_IMPORT_CAD_FIELDS(VT_SAME, VT_SAME, VT_SAME_GROUP, importCAD_)
    VT_IMPORT_GERBER_FIELDS(VT_SAME, VT_SAME, importGerber_)
    VT_IMPORT_NCDRILL_FIELDS(VT_SAME, VT_SAME, importNCDrill_)
}

void ChangeAll(SettingsData& s)
{
    VT_IMPORT_CAD_FIELDS(VT_FLIP, VT_SHIFT, VT_CHANGE_GROUP, importCAD_)
    VT_IMPORT_GERBER_FIELDS(VT_FLIP, VT_SHIFT, importGerber_)
    VT_IMPORT_NCDRILL_FIELDS(VT_FLIP, VT_SHIFT, importNCDrill_)
}

// Resets the shared settings first, then hands out a copy, so that a test's changes stay out of
// the shared record and its result does not depend on the order of tests.
std::unique_ptr<SettingsData> Defaults()
{
    ImportTest::DefaultSettings();
    return std::make_unique<SettingsData>(SettingsDataInstance);
}

// Each record is filled from one side before it writes to the other, so both arguments may be the
// same object.
void StoreAll(const SettingsData& from, SettingsData& to)
{
    ImportCADOptions::From(from).To(to);
    ImportGerberOptions::From(from).To(to);
    ImportNCDrillOptions::From(from).To(to);
}
}

TEST(ImportOptions, ANewRecordHoldsTheSettingsDefaults)
{
    const auto defaults = Defaults();
    auto stored = std::make_unique<SettingsData>(*defaults);
    // Every listed field is moved off its default first. One that To() left unwritten would keep
    // the changed value and show up in Same.
    ChangeAll(*stored);
    ImportCADOptions().To(*stored);
    ImportGerberOptions().To(*stored);
    ImportNCDrillOptions().To(*stored);
    Same(*defaults, *stored);
}

TEST(ImportOptions, ARecordStoredBackChangesNoSetting)
{
    auto changed = Defaults();
    ChangeAll(*changed);
    // Starts from defaults, not from the changed values: a field lost on the way would still hold
    // its default and differ. The flipped flags are already 0 or 1, so storing them as such alters
    // nothing.
    auto stored = Defaults();
    StoreAll(*changed, *stored);
    Same(*changed, *stored);
}

TEST(ImportOptions, AFlagIsSetAboveZeroAndStoredAsOneOrZero)
{
    struct Case { int stored; bool set; };
    for (const Case c : { Case{ 2, true }, Case{ 1, true }, Case{ 0, false }, Case{ -1, false } })
    {
        auto s = Defaults();
        // One plain flag from each of the three records, and one from an event group, which is
        // pasted together by a different macro.
        s->importCAD_UseMist = s->importCAD_TopOnPause = c.stored;
        s->importGerber_Mirror = c.stored;
        s->importNCDrill_UseFlood = c.stored;
        const ImportCADOptions cad = ImportCADOptions::From(*s);
        const ImportGerberOptions gerber = ImportGerberOptions::From(*s);
        const ImportNCDrillOptions drill = ImportNCDrillOptions::From(*s);
        EXPECT_EQ(cad.UseMist, c.set) << c.stored;
        EXPECT_EQ(cad.TopOn.Pause, c.set) << c.stored;
        EXPECT_EQ(gerber.Mirror, c.set) << c.stored;
        EXPECT_EQ(drill.UseFlood, c.set) << c.stored;
        // Stored over its own source, a 2 comes back as 1 and a -1 as 0: the flag keeps its
        // meaning but not its raw number.
        StoreAll(*s, *s);
        EXPECT_EQ(s->importCAD_UseMist, c.set ? 1 : 0);
        EXPECT_EQ(s->importCAD_TopOnPause, c.set ? 1 : 0);
        EXPECT_EQ(s->importGerber_Mirror, c.set ? 1 : 0);
        EXPECT_EQ(s->importNCDrill_UseFlood, c.set ? 1 : 0);
    }
}

