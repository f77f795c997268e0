// Every dialog's texts take the theme's colours: under the dark, medium and
// light sets and a light and a dark custom one each caption, heading, unit
// and check box text stands out from the window background it lies on
// (theme role 16).
#include "DialogTestSupport.h"
#include "ReadableText.h"
#include "core/ThemeColourTable.h"
#include "dialogs/Form_ControllerParams.h"
#include "dialogs/Form_DlgCAD.h"
#include "dialogs/Form_DlgCoord.h"
#include "dialogs/Form_DlgGCode.h"
#include "dialogs/Form_DlgGerber.h"
#include "dialogs/Form_DlgMirror.h"
#include "dialogs/Form_DlgNCDrill.h"
#include "dialogs/Form_DlgPoints.h"
#include "dialogs/Form_DlgRotate.h"
#include "dialogs/Form_DlgScale.h"
#include "dialogs/Form_DlgShift.h"
#include "dialogs/Form_DlgTrans.h"
#include "dialogs/Form_DlgWarp.h"
#include "dialogs/Form_DlgWebCamOffset.h"
#include "dialogs/Form_Log.h"
#include "dialogs/Form_ToolTable.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/tables/NamedParamTable.h"
#include <functional>

namespace
{
// Installs the look the dialogs draw with for the length of one test, on top of the global
// interpreter's own set-up.
struct DialogColours : DialogTest::GlobalInterpreter
{
    juce::LookAndFeel_V3 look;
    void SetUp() override
    {
        GlobalInterpreter::SetUp();
        // The program's look draws from the framework's V3 look.
        juce::LookAndFeel::setDefaultLookAndFeel(&look);
    }
    void TearDown() override
    {
        // JUCE keeps only a pointer to the default look, so it has to be cleared before the
        // fixture's member is destroyed.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        // The custom set lives in a table shared by the whole program, so the colours built by the
        // test are dropped here.
        ThemeColourTable::ResetCustomSet();
        GlobalInterpreter::TearDown();
    }
};

// Builds the form from a two-field dialog, since a program dialog has captions to check only when
// a program has described some. The caller keeps the parameter table, which is passed on by
// reference.
std::unique_ptr<juce::Component> ProgramDialog(NamedParamTable& globals)
{
    GCodeDialog dialog;
    dialog.SetTitle("Facing", 6);
    for (const char* label : { "Width", "Depth" }) dialog.AddField(label)->maximum = 100;
    return std::make_unique<Form_DlgGCode>(std::make_shared<Interpreter::ProgramDialogSession>(dialog, globals));
}
}

TEST_F(DialogColours, EveryTextReadsOnLightAndDarkCustomColours)
{
    // The table and the import options are declared ahead of the list because its lambdas capture
    // them by reference and run much later, inside the loops.
    NamedParamTable globals;
    ImportCADOptions cad = ImportCADOptions::From(SettingsDataInstance);
    ImportGerberOptions gerber = ImportGerberOptions::From(SettingsDataInstance);
    ImportNCDrillOptions drill = ImportNCDrillOptions::From(SettingsDataInstance);
    // The list holds builders, not forms, so that each form is constructed after a colour set is
    // chosen and takes its colours from that set. With 16 dialogs and 5 sets, 80 forms are built
    // and checked.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<juce::Component>()>>> dialogs = {
        { "trans", [] { return std::make_unique<Form_DlgTrans>(); } },
        { "shift", [] { return std::make_unique<Form_DlgShift>(); } },
        { "scale", [] { return std::make_unique<Form_DlgScale>(); } },
        { "rotate", [] { return std::make_unique<Form_DlgRotate>(); } },
        { "mirror", [] { return std::make_unique<Form_DlgMirror>(); } },
        { "camera offset", [] { return std::make_unique<Form_DlgWebCamOffset>(); } },
        { "program dialog", [&] { return ProgramDialog(globals); } },
        { "points", [] { return std::make_unique<Form_DlgPoints>(); } },
        { "warp", [] { return std::make_unique<Form_DlgWarp>(); } },
        { "coordinates", [] { return std::make_unique<Form_DlgCoord>("Machine/Move/To ..."); } },
        { "tool table", [] { return std::make_unique<Form_ToolTable>(); } },
        { "CAD import", [&] { return std::make_unique<Form_DlgCAD>(&cad); } },
        { "Gerber import", [&] { return std::make_unique<Form_DlgGerber>(&gerber); } },
        { "drill import", [&] { return std::make_unique<Form_DlgNCDrill>(&drill); } },
        { "controller", [] { return std::make_unique<Form_ControllerParams>(); } },
        { "log", [] { return std::make_unique<Form_Log>(juce::StringArray{ "a log line" }); } },
    };
    // The three fixed sets (dark, medium, light) and a light and a dark custom one.
    struct Set { int set; uint32_t base; };
    // The fixed sets 0 to 2 carry a base of 0, which builds nothing. Set 3 appears twice, and its
    // second base colour replaces the table made from the first.
    for (const Set s : { Set { 0, 0 }, Set { 1, 0 }, Set { 2, 0 }, Set { 3, 0xFFE6E2D6u }, Set { 3, 0xFF1C2630u } })
    {
        SettingsDataInstance.displayColorSet = s.set;
        SettingsDataInstance.displayColorCustom = s.base;
        // Storing the base in the settings does not fill the table here; set 3 is computed from it
        // by this call, which has to come before any form is built.
        if (s.set == 3) ThemeColourTable::BuildFromBaseColour(3, juce::Colour(s.base));
        for (const auto& d : dialogs)
        {
            // Adds the dialog, the set and the base colour to each failure, as the loops would
            // otherwise report the same place for all 80 forms.
            SCOPED_TRACE(juce::String(d.first) + " on set " + juce::String(s.set) + " "
                         + juce::Colour(s.base).toDisplayString(false));
            auto form = d.second();
            // The background is read again for every form, because role 16 has another colour in
            // each set. Each entry returned is a text that does not stand out, and reporting it
            // without stopping lets one run list them all.
            for (const auto& p : ReadableText::Check(*form, { ThemeColourTable::Current(16) }))
                ADD_FAILURE() << p.what << ": " << p.text.toDisplayString(true) << " on " << p.back.toDisplayString(true);
        }
    }
}
