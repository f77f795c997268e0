#include "interpreter/text/NoCaseName.h"
#include "interpreter/text/InterpText.h"

namespace InterpText
{
size_t NoCaseNameHash::operator()(const char* name) const
{
    // FNV-1a over the letters folded to upper case, as CompareNoCase folds them.
    size_t h = 14695981039346656037ull;
    for (int i = 0; i < nameLimit && name[i] != 0; ++i)
    {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

bool NoCaseNameEqual::operator()(const char* a, const char* b) const
{
    return CompareNoCase(a, b, nameLimit) == 0;
}
}
