/*
 * Builds the exception family. Each derived constructor passes its fixed type code, and a name
 * where it has one, to the protected base constructor, which stores both. Callers can then catch
 * the base and tell failures apart by code.
 */
#include "expr/Exception.h"
#include <utility>

namespace ExprEval
{
    // Leaves the member defaults: code Type_Exception, an empty value and unknown positions.
    Exception::Exception() = default;
    Exception::~Exception() = default;

    // Leaves start and end at -1; a position has to be added later through SetStart and SetEnd.
    Exception::Exception(int typeCode, std::string valueText)
        : type(typeCode), value(std::move(valueText))
    {
    }

    NotFoundException::NotFoundException(const std::string& name) : Exception(Type_NotFound, name) {}
    AlreadyExistsException::AlreadyExistsException(const std::string& name) : Exception(Type_AlreadyExists, name) {}
    NullPointerException::NullPointerException(const std::string& operation) : Exception(Type_NullPointer, operation) {}
    MathException::MathException(const std::string& function) : Exception(Type_Math, function) {}
    // The empty braces become an empty value string, as this failure names no variable or
    // function.
    DivideByZeroException::DivideByZeroException() : Exception(Type_DivideByZero, {}) {}
    NoValueListException::NoValueListException() : Exception(Type_NoValueList, {}) {}
    NoFunctionListException::NoFunctionListException() : Exception(Type_NoFunctionList, {}) {}
    AbortException::AbortException() : Exception(Type_Abort, {}) {}
    EmptyExpressionException::EmptyExpressionException() : Exception(Type_EmptyExpression, {}) {}
    UnknownTokenException::UnknownTokenException() : Exception(Type_UnknownToken, {}) {}
    InvalidArgumentCountException::InvalidArgumentCountException(const std::string& function)
        : Exception(Type_InvalidArgumentCount, function) {}
    ConstantAssignException::ConstantAssignException(const std::string& name) : Exception(Type_ConstantAssign, name) {}
    ConstantReferenceException::ConstantReferenceException(const std::string& name)
        : Exception(Type_ConstantReference, name) {}
    SyntaxException::SyntaxException() : Exception(Type_Syntax, {}) {}
    UnmatchedParenthesisException::UnmatchedParenthesisException() : Exception(Type_UnmatchedParenthesis, {}) {}
}
