#include "VtRun.h"
#include <cstdio>
namespace vtrun
{
int RunExpr(int, char**) { std::fprintf(stderr, "vtrun expr: not built yet\n"); return 2; }
}
