// vtshot dialog --list
// vtshot dialog <name> -o FILE.png [--profile DIR]
//
// Snapshots of the dialogs. A dialog joins with one row in the table below:
// its name, its window title and size (0 x 0: the content's own size under a
// title bar), and a function that builds its content on the loaded settings
// (the caller owns the content).
#include "VtShot.h"
#include "command/dispatch/Command.h"
#include "command/machine/CoordDialogHandlers.h"
#include "command/dispatch/CommandInstances.h"
#include "dialogs/Form_ControllerParams.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgCAD.h"
#include "dialogs/Form_DlgGerber.h"
#include "dialogs/Form_DlgMirror.h"
#include "dialogs/Form_Editor.h"
#include "dialogs/Form_Log.h"
#include "dialogs/Form_DlgNCDrill.h"
#include "dialogs/Form_DlgRotate.h"
#include "dialogs/Form_DlgScale.h"
#include "dialogs/Form_DlgShift.h"
#include "dialogs/Form_DlgTrans.h"
#include "dialogs/Form_DlgGCode.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/tables/NamedParamTable.h"
#include "dialogs/Form_DlgPoints.h"
#include "dialogs/Form_DlgWarp.h"
#include "dialogs/Form_DlgCoord.h"
#include "dialogs/Form_ToolTable.h"
#include "dialogs/Form_DlgWebCamOffset.h"
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
struct DialogShot
{
    const char* name;
    const char* title;
    int width, height;
    std::function<juce::Component*()> build;
};

// A program dialog as a program could declare it, with enough fields to fill
// both columns.
juce::Component* SampleProgramDialog()
{
    // Static, because the form returned below is still in use after this function has ended.
    static NamedParamTable globals;
    GCodeDialog dialog;
    dialog.SetTitle("Facing", 6);
    const char* const labels[] = {"Width", "Length", "Depth", "Step down", "Step over", "Feed",
                                  "Plunge feed", "Spindle", "Tool", "Safe height", "Passes"};
    for (const char* label : labels)
    {
        // The eleven fields share one set of limits, and the default of 10 lies inside the range 0
        // to 1000.
        GCodeDialogField* f = dialog.AddField(label);
        f->decimals = 2;
        f->defaultValue = 10;
        f->minimum = 0;
        f->maximum = 1000;
    }
    return new Form_DlgGCode(std::make_shared<Interpreter::ProgramDialogSession>(dialog, globals));
}

// The coordinate dialog of "Machine/Move/To ...", titled as the command
// object titles it: its parent command's text, without the trailing dots.
juce::Component* MoveToDialog()
{
    // The look-up can stop at three places: no command table, no such item, or no parent item.
    // Each leaves a null pointer for the next step, and the title then falls back to "Move". The
    // table is created by LoadProfile, so that has to run before this builder.
    const CommandItem* item = CommandInstance != nullptr ? CommandInstance->GetItem(CoordDialogHandlers::CoordDialogCommand(1)) : nullptr;
    const CommandItem* parent = item != nullptr ? CommandInstance->GetItem(item->parentId) : nullptr;
    // Trims every trailing blank and dot, not one fixed ending: "Move ..." and "Move." both become
    // "Move".
    const juce::String title = parent != nullptr ? parent->displayText.trimCharactersAtEnd(" .") : juce::String("Move");
    return new Form_DlgCoord(title);
}

// The option forms edit a record that outlives them; the snapshot's record
// comes from the loaded settings, without a file to detect.
ImportNCDrillOptions& NCDrillRecord()
{
    // Filled once, on the first call, so the settings must already be loaded by then; a later
    // change to them would not reach this record. The form gets its address, which stays valid
    // until the program ends.
    static ImportNCDrillOptions record = ImportNCDrillOptions::From(SettingsDataInstance);
    return record;
}

ImportGerberOptions& GerberRecord()
{
    // The same first-call rule as in NCDrillRecord applies here.
    static ImportGerberOptions record = ImportGerberOptions::From(SettingsDataInstance);
    return record;
}

// Unlike the two records above, this one is filled again from the settings on each call. "DXF"
// picks the first record and any other kind the second, so a form on one kind does not share its
// record with a form on the other.
ImportCADOptions& CadRecord(const char* kind)
{
    static ImportCADOptions dxf, hpgl;
    ImportCADOptions& record = juce::String(kind) == "DXF" ? dxf : hpgl;
    record = ImportCADOptions::From(SettingsDataInstance);
    // Has to come after the assignment above, which replaces the whole record and would overwrite
    // the kind.
    record.FileType = kind;
    return record;
}

const std::vector<DialogShot>& Dialogs()
{
    // The rows hold functions, not forms, so listing the names builds no dialog and needs no
    // profile. RunDialog takes the first row whose name matches, which means a repeated name would
    // hide the later row.
    static const std::vector<DialogShot> table = {
        {"trans", "Vantrello Trans", 0, 0, [] { return new Form_DlgTrans(); }},
        {"shift", "Vantrello Shift", 0, 0, [] { return new Form_DlgShift(); }},
        {"scale", "Vantrello Scale", 0, 0, [] { return new Form_DlgScale(); }},
        {"rotate", "Vantrello Rotate", 0, 0, [] { return new Form_DlgRotate(); }},
        {"mirror", "Vantrello Mirror", 0, 0, [] { return new Form_DlgMirror(); }},
        {"camera-offset", "Vantrello Camera Offset", 0, 0, [] { return new Form_DlgWebCamOffset(); }},
        {"gcode", "Vantrello Facing", 0, 0, SampleProgramDialog},
        {"points", "Vantrello Points", 0, 0, [] { return new Form_DlgPoints(); }},
        {"warp", "Vantrello Warp", 0, 0, [] { return new Form_DlgWarp(); }},
        {"coord", "Vantrello Move", 0, 0, MoveToDialog},
        {"tool-table", "Vantrello ToolTable", 0, 0, [] { return new Form_ToolTable(); }},
        {"gerber", "Vantrello Import", 0, 0, [] { return new Form_DlgGerber(&GerberRecord()); }},
        {"cad-dxf", "Vantrello Import", 0, 0, [] { return new Form_DlgCAD(&CadRecord("DXF")); }},
        {"cad-hpgl", "Vantrello Import", 0, 0, [] { return new Form_DlgCAD(&CadRecord("HPGL/PLT")); }},
        {"ncdrill", "Vantrello Import", 0, 0, [] { return new Form_DlgNCDrill(&NCDrillRecord()); }},
        {"editor", "Vantrello G-Code Editor", 700, 420, [] {
             auto* editor = new Form_Editor();
             editor->LoadProgram();
             // The sample text is only a stand-by for when LoadProgram leaves the document empty;
             // a program that was loaded is shown as it is.
             if (editor->GetDocument().getNumCharacters() == 0)
                 editor->GetDocument().replaceAllContent(
                     "%\nN10 G21 G90 (millimetres)\nN20 #<depth> = [-1.5 * 2]\nG0 X10 Y-5.25 Z#<depth>\n"
                     "G1 F600 X20 ; cut\nM3 S12000 T2\nO100 sub\nO100 endsub\nG1 N30 X5\n!{\nlog(\"hi\");\n!}\nM30\n");
             return editor;
         }},
        {"log", "Vantrello Log", 700, 500, [] {
             auto* log = new Form_Log(juce::StringArray{ "Start-up: settings read", "Controller: simulation" });
             // Calls the change handler directly, with the form's own menu and the value Computer,
             // so that no click is needed before the snapshot.
             log->OnIntChanged(&log->GetMenu(), Form_Log::Computer);
             return log;
         }},
        {"controllerparams", "Vantrello Controller", 0, 0, [] { return new Form_ControllerParams(); }},
    };
    return table;
}
}

int vtshot::RunDialog(int argc, char** argv)
{
    const char* name = nullptr;
    const char* output = nullptr;
    const char* profile = nullptr;
    bool list = false;
    // An option that takes a value is accepted only if another argument follows. Anything not
    // recognised, such as a second name, clears both name and output and ends the loop by setting
    // i to argc. For "warp -o", the -o has no value, so both end up null and the usage text is
    // printed with status 2. A --list read before the bad argument still counts.
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--list") == 0) list = true;
        else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) profile = argv[++i];
        else if (argv[i][0] != '-' && name == nullptr) name = argv[i];
        else name = output = nullptr, i = argc;
    }
    if (!list && (name == nullptr || output == nullptr))
    {
        std::fprintf(stderr, "usage: vtshot dialog --list\n       vtshot dialog <name> -o FILE.png [--profile DIR]\n");
        return 2;
    }
    if (list)
    {
        for (const auto& d : Dialogs()) std::printf("%s\n", d.name);
        return 0;
    }
    for (const auto& d : Dialogs())
    {
        if (std::strcmp(d.name, name) != 0) continue;
        // Comes after the name match, so an unknown name is reported without loading a profile,
        // and before build(), because the builders read the settings and the command table that
        // this call sets up.
        if (!LoadProfile(profile, "vtshot dialog")) return 1;
        // Takes over the content that the builder allocated. SaveSnapshot only borrows it and
        // detaches it from its window, so it is deleted once, when this scope ends.
        std::unique_ptr<juce::Component> content(d.build());
        constexpr int titleBar = 26;
        const int width = d.width > 0 ? d.width : content->getWidth();
        // Only a height taken from the content gets the title bar added: content of 400 x 300
        // gives a window of 400 x 326. A height from the table is already that of the whole
        // window, so the editor's 420 is used unchanged.
        const int height = d.height > 0 ? d.height : content->getHeight() + titleBar;
        return SaveSnapshot(*content, d.title, width, height,
                            juce::File::getCurrentWorkingDirectory().getChildFile(output));
    }
    std::fprintf(stderr, "vtshot dialog: no dialog '%s' (see vtshot dialog --list)\n", name);
    return 2;
}
