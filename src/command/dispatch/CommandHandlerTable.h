#pragma once
// The dispatcher's table from a command id to its handler. The command
// object fills it once, role by role, when it is built; an id without a row
// has no handler.
#include <functional>
#include <vector>

/// What a handler is given: its id, the value the commands that take one
/// read, and the state (1 when a held key or an active input fires it).
struct CommandCall
{
    int id;
    const void* value;
    int state;
};

class CommandHandlerTable
{
public:
    using Handler = std::function<void(const CommandCall&)>;
    /// Ids 0 .. count - 1.
    explicit CommandHandlerTable(int count) : rows((size_t) (count > 0 ? count : 0)) {}
    /// Gives ids first..last the handler. Two handlers for one id, or an id
    /// outside the table, are a fault of the table: std::logic_error.
    void Add(int first, int last, Handler handler);
    void Add(int id, Handler handler) { Add(id, id, std::move(handler)); }
    /// The handler of `id`; null when it has none.
    const Handler* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }

private:
    std::vector<Handler> rows;
};
