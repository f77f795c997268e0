/*
 * Joins the trace from back to front: "a", "b" gives "b <- a".
 */
#include "interpreter/state/InterpError.h"

std::string InterpError::TraceText() const
{
    std::string text;
    for (auto it = trace.rbegin(); it != trace.rend(); ++it)
    {
        if (!text.empty()) text += " <- ";
        text += *it;
    }
    return text;
}
