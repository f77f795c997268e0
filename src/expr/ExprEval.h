#pragma once
// Everything a caller of the expression library needs: the expression object, its
// value and function lists, the function extension points and the exceptions.
#include "expr/Exception.h"
#include "expr/Expression.h"
#include "expr/FunctionFactory.h"
#include "expr/FunctionList.h"
#include "expr/FunctionNode.h"
#include "expr/ValueList.h"
