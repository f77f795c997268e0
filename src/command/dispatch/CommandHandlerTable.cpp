/*
 * Fills and searches a table of handlers indexed by command id, in which an empty function marks
 * an id without one.
 */
#include "command/dispatch/CommandHandlerTable.h"
#include <stdexcept>
#include <string>

void CommandHandlerTable::Add(int first, int last, Handler handler)
{
    if (first < 0 || last < first || (size_t) last >= rows.size())
        throw std::logic_error("command ids " + std::to_string(first) + ".." + std::to_string(last) + " lie outside the table");
    for (int id = first; id <= last; ++id)
    {
        if (rows[(size_t) id]) throw std::logic_error("command id " + std::to_string(id) + " has two handlers");
        rows[(size_t) id] = handler;
    }
}

const CommandHandlerTable::Handler* CommandHandlerTable::Find(int id) const
{
    if (id < 0 || (size_t) id >= rows.size() || !rows[(size_t) id]) return nullptr;
    // `rows` keeps its size after construction, so this pointer stays valid as long as the table.
    return &rows[(size_t) id];
}
