#pragma once
// A singly linked list of owned strings (narrow or wide), newest first: the
// subroutine search folders and similar line lists of the interpreter.

class IStringList
{
public:
    struct Node
    {
        Node* next = nullptr;
        char* text = nullptr;        // owned, or null
        wchar_t* wideText = nullptr; // owned, or null
    };

    IStringList() = default;
    ~IStringList() { FreeAll(); }
    IStringList(const IStringList& other) { CopyFrom(other); }
    IStringList& operator=(const IStringList& other) { if (this != &other) CopyFrom(other); return *this; }

    void FreeAll();
    int Count() const;
    /// Splits `text` (at most 204,800 bytes looked at) at line feeds, drops
    /// empty lines and pushes each line (at most 4,096 bytes) at the head, so
    /// the list holds the lines in reverse order.
    void AddLines(const char* text);
    /// The same for wide text.
    void AddLinesWide(const wchar_t* text);
    void Push(const char* text, int length);
    void PushWide(const wchar_t* text, int length);

    Node* First() const { return head; }
    /// Copies the node's string into the buffer (cut to size - 1 and terminated;
    /// a node without such a string gives an empty buffer) and returns the next node.
    static Node* Next(Node* node, char* buffer, int size);
    static Node* Next(Node* node, wchar_t* buffer, int size);

    static constexpr int maxText = 204800;
    static constexpr int maxLine = 4096;

private:
    void CopyFrom(const IStringList& other);
    Node* head = nullptr;
};
