/*
 * Ties the runner's command names to the functions that carry them out. main compares its first
 * argument with the names in the table and calls the matching function with the arguments that
 * follow, so a handler finds its own first argument in argv[0]. Its return value becomes the exit
 * status.
 */
#pragma once
#include <vector>

namespace vtrun
{
    struct Command
    {
        const char* name;
        int (*run)(int argc, char** argv);   // arguments after the command name
    };

    // Every sub-command is listed here; each is defined in its own file.
    int RunExpr(int argc, char** argv);
    int RunStore(int argc, char** argv);
    int RunParse(int argc, char** argv);
    int RunGcode(int argc, char** argv);
    int RunSubs(int argc, char** argv);
    int RunRun(int argc, char** argv);
    int RunCommands(int argc, char** argv);
    int RunScript(int argc, char** argv);
    int RunImport(int argc, char** argv);
    int RunExport(int argc, char** argv);
    int RunPreview(int argc, char** argv);

    inline const std::vector<Command>& Commands()
    {
        // Built on the first call and shared by later ones; its order is also the order of the
        // names in main's usage text.
        static const std::vector<Command> list = {
            { "expr", RunExpr },
            { "store", RunStore },
            { "parse", RunParse },
            { "gcode", RunGcode },
            { "subs", RunSubs },
            { "run", RunRun },
            { "commands", RunCommands },
            { "script", RunScript },
            { "import", RunImport },
            { "export", RunExport },
            { "preview", RunPreview },
        };
        return list;
    }
}
