// vtrun: the project's headless runner. Each sub-command lives in its own file
// and registers itself in the table below.
#include "VtRun.h"
#include <cstdio>
#include <cstring>
#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: vtrun <command> [arguments]\ncommands:");
        for (const auto& c : vtrun::Commands()) std::fprintf(stderr, " %s", c.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    for (const auto& c : vtrun::Commands())
        if (std::strcmp(c.name, argv[1]) == 0)
            return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "vtrun: unknown command '%s'\n", argv[1]);
    return 2;
}
