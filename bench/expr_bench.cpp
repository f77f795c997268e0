// Expression evaluator: a parsed tree evaluated many times (the interpreter's
// case) and a short text parsed and evaluated (the input fields' case).
// allocs_per_eval counts operator new calls per evaluation; a parsed tree must
// evaluate without allocating (the few allocations the framework makes while
// timing show as a value far below one).
#include "expr/ExprEval.h"
#include <benchmark/benchmark.h>
#include "CountingAllocator.h"

namespace
{
    // 20 nodes: 4 infix + 4 operands on the left, the calls with their arguments,
    // and the joining additions and subtractions.
    const char* const TwentyNodes = "a * b + c * d - sin(a) / 2 + max(a, b, c) - sqrt(d)";
    const char* const Short = "2 * PI * 3.5";

    void BM_EvaluateParsedTree(benchmark::State& state)
    {
        ExprEval::ValueList values;
        values.AddStandardConstants();
        values.Add("a", 0.5);
        values.Add("b", 2.0);
        values.Add("c", -1.25);
        values.Add("d", 9.0);
        ExprEval::FunctionList functions;
        functions.AddBuiltins();
        ExprEval::Expression expression;
        expression.AttachValueList(&values);
        expression.AttachFunctionList(&functions);
        expression.Parse(TwentyNodes);

        const long before = CountingAllocator::Count();
        for (auto _ : state)
            benchmark::DoNotOptimize(expression.Evaluate());
        state.SetItemsProcessed(state.iterations());
        state.counters["allocs_per_eval"] =
            static_cast<double>(CountingAllocator::Count() - before) / static_cast<double>(state.iterations());
    }
    BENCHMARK(BM_EvaluateParsedTree);

    void BM_ParseAndEvaluateShort(benchmark::State& state)
    {
        ExprEval::ValueList values;
        values.AddStandardConstants();
        ExprEval::FunctionList functions;
        functions.AddBuiltins();
        ExprEval::Expression expression;
        expression.AttachValueList(&values);
        expression.AttachFunctionList(&functions);

        for (auto _ : state)
        {
            expression.Parse(Short);
            benchmark::DoNotOptimize(expression.Evaluate());
        }
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_ParseAndEvaluateShort);

    // What an input field pays: fresh lists with the constants and all built-ins.
    void BM_InputFieldEvaluation(benchmark::State& state)
    {
        for (auto _ : state)
        {
            ExprEval::ValueList values;
            values.AddStandardConstants();
            ExprEval::FunctionList functions;
            functions.AddBuiltins();
            ExprEval::Expression expression;
            expression.AttachValueList(&values);
            expression.AttachFunctionList(&functions);
            expression.Parse(Short);
            benchmark::DoNotOptimize(expression.Evaluate());
        }
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_InputFieldEvaluation);
}

BENCHMARK_MAIN();
