// vtrun commands [--profile DIR]: the command table, one line per id:
// id, path, display text, flags, shortcut text, separated by tabs. Flags are
// two characters: "E" when enabled, "T" when ticked, "-" otherwise. Ticks
// come from the settings (the defaults, or DIR's); no key bindings are read.
#include "VtRun.h"
#include "HeadlessMachine.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include <cstdio>
#include <cstring>

namespace vtrun
{
int RunCommands(int argc, char** argv)
{
    const char* profile = nullptr;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) profile = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: vtrun commands [--profile DIR]\n");
            return 2;
        }
    }
    if (!LoadProfileSettings("commands", profile)) return 1;
    {
        const ::Command command { ::Command::KeyMap {} };
        for (int id = 0; id < command.GetCount(); ++id)
        {
            const CommandItem* item = command.GetItem(id);
            const char flags[3] = { item->enabled ? 'E' : '-', item->ticked ? 'T' : '-', 0 };
            std::printf("%d\t%s\t%s\t%s\t%s\n", id, item->path.toRawUTF8(), item->displayText.toRawUTF8(), flags,
                        item->shortcutText.toRawUTF8());
        }
    }
    MachineStartup::Stop();
    return 0;
}
}
