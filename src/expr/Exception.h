#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace ExprEval
{
    // Type codes carried by every member of the exception family. Callers catch
    // Exception& once and branch on GetType(); the codes are stable and may be
    // shown to users or stored.
    enum ExceptionType : int
    {
        Type_Exception = 1,
        Type_NotFound = 2,
        Type_AlreadyExists = 3,
        Type_NullPointer = 4,
        Type_Math = 5,
        Type_DivideByZero = 6,
        Type_NoValueList = 7,
        Type_NoFunctionList = 8,
        Type_Abort = 9,
        Type_EmptyExpression = 10,
        Type_UnknownToken = 11,
        Type_InvalidArgumentCount = 12,
        Type_ConstantAssign = 13,
        Type_ConstantReference = 14,
        Type_Syntax = 15,
        Type_UnmatchedParenthesis = 16
    };

    // Base of every failure the library reports; thrown by value, caught by reference.
    // value names what failed (a variable, a function, "^" for the power operator);
    // start/end are zero-based, inclusive byte indices into the parsed text, set only
    // by the parser, -1 when unknown.
    class Exception : public std::exception
    {
    public:
        Exception();
        ~Exception() override;
        Exception(const Exception&) = default;
        Exception& operator=(const Exception&) = default;

        int GetType() const { return type; }
        const std::string& GetValue() const { return value; }

        void SetStart(std::int64_t position) { start = position; }
        void SetEnd(std::int64_t position) { end = position; }
        std::int64_t GetStart() const { return start; }
        std::int64_t GetEnd() const { return end; }

    protected:
        Exception(int typeCode, std::string valueText);

    private:
        int type = Type_Exception;
        std::string value;
        std::int64_t start = -1;
        std::int64_t end = -1;
    };

    // The fifteen members of the family. Each only fixes its type code, so they are
    // declared together; their meanings are listed at ExceptionType.
    class NotFoundException : public Exception
    {
    public:
        explicit NotFoundException(const std::string& name);
    };

    class AlreadyExistsException : public Exception
    {
    public:
        explicit AlreadyExistsException(const std::string& name);
    };

    class NullPointerException : public Exception
    {
    public:
        explicit NullPointerException(const std::string& operation);
    };

    class MathException : public Exception
    {
    public:
        explicit MathException(const std::string& function);
    };

    class DivideByZeroException : public Exception
    {
    public:
        DivideByZeroException();
    };

    class NoValueListException : public Exception
    {
    public:
        NoValueListException();
    };

    class NoFunctionListException : public Exception
    {
    public:
        NoFunctionListException();
    };

    class AbortException : public Exception
    {
    public:
        AbortException();
    };

    class EmptyExpressionException : public Exception
    {
    public:
        EmptyExpressionException();
    };

    class UnknownTokenException : public Exception
    {
    public:
        UnknownTokenException();
    };

    class InvalidArgumentCountException : public Exception
    {
    public:
        explicit InvalidArgumentCountException(const std::string& function);
    };

    class ConstantAssignException : public Exception
    {
    public:
        explicit ConstantAssignException(const std::string& name);
    };

    class ConstantReferenceException : public Exception
    {
    public:
        explicit ConstantReferenceException(const std::string& name);
    };

    class SyntaxException : public Exception
    {
    public:
        SyntaxException();
    };

    class UnmatchedParenthesisException : public Exception
    {
    public:
        UnmatchedParenthesisException();
    };
}
