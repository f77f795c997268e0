// The dispatcher's table: one handler an id, and a clash is a fault found
// when the table is built, not a handler silently shadowed.
#include "command/dispatch/CommandHandlerTable.h"
#include <gtest/gtest.h>
#include <stdexcept>

TEST(CommandHandlerTable, RowsRunWithTheirIdAndAClashIsRefused)
{
    CommandHandlerTable table(20);
    int ran = -1;
    table.Add(5, 8, [&ran](const CommandCall& c) { ran = c.id; });
    EXPECT_THROW(table.Add(8, [](const CommandCall&) {}), std::logic_error);
    EXPECT_THROW(table.Add(19, 20, [](const CommandCall&) {}), std::logic_error);
    EXPECT_THROW(table.Add(-1, [](const CommandCall&) {}), std::logic_error);
    ASSERT_NE(table.Find(7), nullptr);
    (*table.Find(7))(CommandCall { 7, nullptr, 0 });
    EXPECT_EQ(ran, 7);
    for (int id : { -1, 0, 4, 9, 19, 20, 1000 }) EXPECT_EQ(table.Find(id), nullptr) << id;
}
