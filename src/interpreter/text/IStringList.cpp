/*
 * Keeps lines of text in a singly linked list of heap copies. AddLines and AddLinesWide cut a text
 * at line feeds and hand the non-empty pieces to Push or PushWide, which put a terminated copy at
 * the head, so a walk meets the latest line first. A reader starts at First and passes the node
 * returned by Next to the following call until it gets null.
 */
#include "interpreter/text/IStringList.h"
#include <cstdlib>
#include <cstring>
#include <cwchar>

void IStringList::FreeAll()
{
    while (head != nullptr)
    {
        Node* n = head;
        // The link is read before the node is deleted. Strings come from malloc or strdup and go
        // to free, nodes come from new.
        head = n->next;
        std::free(n->text);
        std::free(n->wideText);
        delete n;
    }
}

int IStringList::Count() const
{
    int count = 0;
    for (Node* n = head; n != nullptr; n = n->next) ++count;
    return count;
}

void IStringList::Push(const char* text, int length)
{
    // A longer line loses its tail: of 5,000 bytes the first 4,096 are stored, and AddLines
    // continues after the line feed.
    if (length > maxLine) length = maxLine;
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (copy == nullptr) return;
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    head = new Node{ head, copy, nullptr };
}

void IStringList::PushWide(const wchar_t* text, int length)
{
    if (length > maxLine) length = maxLine;
    auto* copy = static_cast<wchar_t*>(std::malloc((static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
    if (copy == nullptr) return;
    std::memcpy(copy, text, static_cast<size_t>(length) * sizeof(wchar_t));
    copy[length] = 0;
    head = new Node{ head, nullptr, copy };
}

void IStringList::AddLines(const char* text)
{
    if (text == nullptr) return;
    const int total = static_cast<int>(strnlen(text, maxText));
    int start = 0;
    for (int i = 0; i <= total; ++i)
    {
        // Index total counts as a line end too, so a last line without a line feed is kept: a, two
        // line feeds, b pushes a at i = 1, nothing at i = 2 and b at i = 4.
        if (i < total && text[i] != '\n') continue;
        if (i > start) Push(text + start, i - start);
        start = i + 1;
    }
}

void IStringList::AddLinesWide(const wchar_t* text)
{
    if (text == nullptr) return;
    const int total = static_cast<int>(wcsnlen(text, maxText));
    int start = 0;
    for (int i = 0; i <= total; ++i)
    {
        if (i < total && text[i] != L'\n') continue;
        if (i > start) PushWide(text + start, i - start);
        start = i + 1;
    }
}

IStringList::Node* IStringList::Next(Node* node, char* buffer, int size)
{
    if (node == nullptr) return nullptr;
    if (buffer != nullptr && size > 0)
    {
        buffer[0] = 0;
        if (node->text != nullptr)
        {
            std::strncpy(buffer, node->text, static_cast<size_t>(size) - 1);
            // strncpy adds no terminator when the text fills the space: with size 4, abcdef
            // becomes abc plus this zero.
            buffer[size - 1] = 0;
        }
    }
    return node->next;
}

IStringList::Node* IStringList::Next(Node* node, wchar_t* buffer, int size)
{
    if (node == nullptr) return nullptr;
    if (buffer != nullptr && size > 0)
    {
        buffer[0] = 0;
        if (node->wideText != nullptr)
        {
            std::wcsncpy(buffer, node->wideText, static_cast<size_t>(size) - 1);
            buffer[size - 1] = 0;
        }
    }
    return node->next;
}

void IStringList::CopyFrom(const IStringList& other)
{
    FreeAll();
    // Rebuild in the same order: collect, then push from the tail.
    Node* tail = nullptr;
    for (Node* n = other.head; n != nullptr; n = n->next)
    {
        Node* copy = new Node{};
        if (n->text != nullptr) copy->text = strdup(n->text);
        if (n->wideText != nullptr) copy->wideText = wcsdup(n->wideText);
        // Appending behind tail keeps the source's order, which Push would reverse.
        if (tail == nullptr) head = copy; else tail->next = copy;
        tail = copy;
    }
}
