// vtrun subs FILE: runs the subroutine pre-scan over FILE as a program run
// does before its first line, and prints each definition it registered in
// line order ("<line> sub <name>" or "<line> label <name>", lines counted from
// 1), then "subs=<n>"; or "error: " and the error text. Exit status 1 on an
// error.
#include "VtRun.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vtrun
{
int RunSubs(int argc, char** argv)
{
    if (argc < 1)
    {
        std::fprintf(stderr, "usage: vtrun subs FILE\n");
        return 2;
    }
    InitCodeTables();
    Interpreter::LineListCls store;
    const int bytes = store.LoadFromPath(juce::String::fromUTF8(argv[0]));
    if (bytes < 0 || (bytes == 0 && store.GetLoadError().isNotEmpty()))
    {
        std::fprintf(stderr, "vtrun subs: %s: %s\n", argv[0],
                     bytes < 0 ? "cannot open" : store.GetLoadError().toRawUTF8());
        return 1;
    }
    store.BuildIndex();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    interp->Init(&store, nullptr, nullptr);
    interp->LoadParameters(L"");
    int rc;
    while ((rc = interp->PrescanLine()) == 0) {}

    struct Found { int line; int kind; std::string name; };
    std::vector<Found> found;
    const SubTable& subs = interp->state.oword.subs;
    const void* pos = subs.First();
    while (const SubRecord* r = subs.Next(pos)) found.push_back({ r->line, r->kind, r->Name() });
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.line < b.line; });
    for (const Found& f : found) std::printf("%d %s %s\n", f.line + 1, f.kind == 1 ? "sub" : "label", f.name.c_str());
    if (rc != -1)
    {
        const std::string text = interp->GetErrorText().replace("\n", "\\n").toStdString();
        std::printf("error: %s\n", text.c_str());
        return 1;
    }
    std::printf("subs=%d\n", static_cast<int>(found.size()));
    return 0;
}
}
