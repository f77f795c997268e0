#pragma once
// (parameter number, value) pairs, newest first, each number at most once: the
// pending numbered assignments of a parsed line and the numbered parameters a
// subroutine call saves for its caller.

struct NumberedParam
{
    int number;
    double value;
    NumberedParam* next;
};

class NumberedParamList
{
public:
    NumberedParamList() = default;
    ~NumberedParamList() { Clear(); }
    NumberedParamList(const NumberedParamList& other) { AddAll(other); }
    NumberedParamList& operator=(const NumberedParamList& other);

    void Clear();
    /// The value, NaN when absent.
    double Get(int number);
    /// Updates the entry (0) or adds a new one at the front (1); -1 when no
    /// memory is left.
    int Set(int number, double value);
    bool Contains(int number) const;
    /// Set of every entry of the other list; the count.
    int AddAll(const NumberedParamList& other);
    /// Writes each value into `array` at its number, for numbers 1..count-1 only.
    void ApplyTo(double* array, int count) const;
    bool IsEmpty() const { return head == nullptr; }

    NumberedParam* First() const { return head; }
    NumberedParam* Next(NumberedParam*& position) const;

private:
    NumberedParam* FindMoveToFront(int number);
    NumberedParam* head = nullptr;
};
