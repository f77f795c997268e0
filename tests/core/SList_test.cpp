/*
 * Builds short lists through SList's static functions and walks them along next to check order,
 * count and release. A list is just its head pointer, null when empty, and the malloc blocks
 * handed over as data are released with it.
 */
#include "core/SList.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace
{
// Returns a malloc copy with room for the terminator. The tests never free it themselves: the list
// it is given to does.
char* Text(const char* s)
{
    char* p = (char*)std::malloc(std::strlen(s) + 1);
    std::strcpy(p, s);
    return p;
}
}

TEST(SList, AppendKeepsOrderAndFreeAllReleasesEverything)
{
    SList* list = nullptr;
    EXPECT_EQ(SList::Count(list), 0u);
    // Freeing an empty list must be harmless and leave the head null.
    SList::FreeAll(&list);
    EXPECT_EQ(list, nullptr);

    ASSERT_TRUE(SList::Append(&list, Text("one")));
    ASSERT_TRUE(SList::Append(&list, Text("two")));
    ASSERT_TRUE(SList::Append(&list, nullptr));   // a node without data
    ASSERT_TRUE(SList::Append(&list, Text("four")));
    EXPECT_EQ(SList::Count(list), 4u);
    const char* want[] = { "one", "two", nullptr, "four" };
    int i = 0;
    for (SList* n = list; n; n = n->next, ++i)
    {
        if (want[i]) EXPECT_STREQ((const char*)n->data, want[i]);
        else EXPECT_EQ(n->data, nullptr);
    }
    SList::FreeAll(&list);   // the sanitizer build reports anything left behind
    EXPECT_EQ(list, nullptr);
}

TEST(SList, PushPutsNodesInFront)
{
    SList* list = nullptr;
    ASSERT_TRUE(SList::Push(&list, Text("b")));
    ASSERT_TRUE(SList::Push(&list, Text("a")));
    // Append goes to the far end even after Push has changed the head.
    ASSERT_TRUE(SList::Append(&list, Text("c")));
    EXPECT_EQ(SList::Count(list), 3u);
    EXPECT_STREQ((const char*)list->data, "a");
    EXPECT_STREQ((const char*)list->next->data, "b");
    EXPECT_STREQ((const char*)list->next->next->data, "c");
    SList::FreeAll(&list);
}

TEST(SList, LastMakeFrontAndInsertAfter)
{
    SList* list = nullptr;
    EXPECT_EQ(SList::Last(list), nullptr);
    EXPECT_EQ(SList::InsertAfter(nullptr, nullptr), nullptr);

    list = SList::MakeFront(nullptr, Text("c"));
    ASSERT_NE(list, nullptr);
    // MakeFront returns the new head, which has to be stored; Push updates the caller's pointer
    // itself.
    list = SList::MakeFront(list, Text("a"));
    EXPECT_STREQ((const char*)SList::Last(list)->data, "c");
    ASSERT_NE(SList::InsertAfter(list, Text("b")), nullptr);          // between a and c
    ASSERT_NE(SList::InsertAfter(SList::Last(list), Text("d")), nullptr);   // a new end
    const char* want[] = { "a", "b", "c", "d" };
    ASSERT_EQ(SList::Count(list), 4u);
    int i = 0;
    for (SList* n = list; n; n = n->next) EXPECT_STREQ((const char*)n->data, want[i++]);
    EXPECT_STREQ((const char*)SList::Last(list)->data, "d");
    SList::FreeAll(&list);
}
