#include "core/PathUtil.h"

// The library's own path types, compiled once here so that a fault in the
// template shows in this library's build rather than in a caller's.
template void PathUtil::ThinPath<PathUtil::Path>(PathUtil::Path&, int64_t);
template void PathUtil::ThinPaths<PathUtil::Paths>(PathUtil::Paths&, int64_t);
