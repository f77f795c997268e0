// vtrun expr [--var NAME=VALUE]... [--show NAME]... TEXT
//
// Evaluates TEXT the way an input field does (standard constants, built-in
// functions) plus the given variables, prints the result and then each shown
// variable. Exit 0 on success, 1 on an expression error, 2 on a usage error.
#include "VtRun.h"
#include "expr/ExprEval.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vtrun
{
    namespace
    {
        // What ParseArgs collects for Evaluate. Both lists keep the order of the command line,
        // which is also the order in which variables are added and shown.
        struct ExprArgs
        {
            std::vector<std::pair<std::string, double>> variables;
            std::vector<std::string> shown;
            std::string text;
        };

        // Returns the usage exit code, so a caller can report and leave in one statement.
        int Usage(const char* problem)
        {
            std::fprintf(stderr, "vtrun expr: %s\nusage: vtrun expr [--var NAME=VALUE]... [--show NAME]... TEXT\n",
                         problem);
            return 2;
        }

        bool ParseVariable(const char* arg, ExprArgs& out)
        {
            const char* equals = std::strchr(arg, '=');
            // Refuses a missing '=', an empty name and an empty value. The last needs its own
            // test: strtod reads nothing from an empty string and leaves `end` on the terminator,
            // which the check below would accept as 0.
            if (equals == nullptr || equals == arg || equals[1] == '\0')
                return false;
            char* end = nullptr;
            const double value = std::strtod(equals + 1, &end);
            // The number must reach the end of the argument: "r=2.5mm" stops at the first m and is
            // refused.
            if (end == nullptr || *end != '\0')
                return false;
            out.variables.emplace_back(std::string(arg, equals), value);
            return true;
        }

        // 0 when the arguments are complete, else the exit code of the usage error.
        int ParseArgs(int argc, char** argv, ExprArgs& out)
        {
            bool haveText = false;
            bool optionsEnded = false;
            for (int i = 0; i < argc; ++i)
            {
                const std::string arg = argv[i];
                if (!optionsEnded && (arg == "--var" || arg == "--show"))
                {
                    if (i + 1 >= argc)
                        return Usage(("missing value after " + arg).c_str());
                    // The next argument is taken as the value whatever it looks like, so even "--"
                    // after --show is a name and does not end the options.
                    ++i;
                    if (arg == "--show")
                        out.shown.emplace_back(argv[i]);
                    else if (!ParseVariable(argv[i], out))
                        return Usage(("bad variable '" + std::string(argv[i]) + "', expected NAME=NUMBER").c_str());
                    continue;
                }
                // Needed only for a text that equals one of the option words. Other arguments with
                // a leading dash, such as "-5+2", already count as the expression.
                if (!optionsEnded && arg == "--")
                {
                    optionsEnded = true;
                    continue;
                }
                if (haveText)
                    return Usage("more than one expression text");
                out.text = arg;
                // A flag rather than a test for empty text, so an empty argument counts as the
                // expression and a second one is still refused.
                haveText = true;
            }
            return haveText ? 0 : Usage("missing expression text");
        }

        // Goes to standard output, where the results go too, while usage errors go to standard
        // error.
        void PrintError(const ExprEval::Exception& e)
        {
            std::printf("error code=%d start=%lld end=%lld value=\"%s\"\n", e.GetType(),
                        static_cast<long long>(e.GetStart()), static_cast<long long>(e.GetEnd()),
                        e.GetValue().c_str());
        }

        // The expression must go before the lists it is bound to.
        int Evaluate(const ExprArgs& args, ExprEval::ValueList& values)
        {
            // Declared ahead of the expression, so it is destroyed after it, on an exception too.
            ExprEval::FunctionList functions;
            functions.AddBuiltins();
            values.AddStandardConstants();
            for (const auto& [name, value] : args.variables)
                values.Add(name, value);

            ExprEval::Expression expression;
            expression.AttachValueList(&values);
            expression.AttachFunctionList(&functions);
            expression.Parse(args.text);
            const double result = expression.Evaluate();
            // Seventeen significant digits let a double be read back exactly; the price is that
            // 0.1 prints as 0.10000000000000001.
            std::printf("%.17g\n", result);

            // Read after the evaluation, so a value the expression changed is shown as it ended
            // up.
            for (const std::string& name : args.shown)
            {
                const double* address = values.GetAddress(name);
                // An unknown name ends the command with exit code 1 through the handler in
                // RunExpr, after the result and the variables before it have been printed.
                if (address == nullptr)
                    throw ExprEval::NotFoundException(name);
                std::printf("%s=%.17g\n", name.c_str(), *address);
            }
            return 0;
        }
    }

    int RunExpr(int argc, char** argv)
    {
        ExprArgs args;
        if (const int usage = ParseArgs(argc, argv, args); usage != 0)
            return usage;
        // Lives outside the try block, so it is still there while an exception unwinds the
        // expression bound to it in Evaluate.
        ExprEval::ValueList values;
        try
        {
            return Evaluate(args, values);
        }
        catch (const ExprEval::Exception& e)
        {
            std::fflush(stdout);
            PrintError(e);
            return 1;
        }
    }
}
