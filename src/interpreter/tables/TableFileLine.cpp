#include "interpreter/tables/TableFileLine.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/text/WideFile.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool TableFileLine::Parse(const std::string& raw, const char* allowed)
{
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A leading ";" is skipped as a separator, as the C token splitting does.
    size_t start = line.find_first_not_of(';');
    if (start == std::string::npos) return false;
    const size_t semi = line.find(';', start);
    const std::string words = line.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    comment = semi == std::string::npos ? std::string() : line.substr(semi + 1);

    size_t pos = 0;
    while (pos < words.size())
    {
        if (words[pos] == ' ') { ++pos; continue; }
        size_t end = words.find(' ', pos);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(pos, end - pos);
        pos = end;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        if (letter < 'A' || letter > 'Z' || std::strchr(allowed, letter) == nullptr) return false;
        // The number: signs, then digits and points; no exponent, the rest ignored.
        size_t n = 1;
        while (n < word.size() && (word[n] == '+' || word[n] == '-')) ++n;
        const size_t digits = n;
        while (n < word.size() && (std::isdigit(static_cast<unsigned char>(word[n])) || word[n] == '.')) ++n;
        if (n == digits) return false;
        const std::string number = word.substr(1, n - 1);
        char* stop = nullptr;
        const double v = InterpText::StrToDouble(number.c_str(), &stop);
        if (stop == number.c_str()) return false;
        present[letter - 'A'] = true;
        value[letter - 'A'] = v;
    }
    return true;
}

bool ReadTableFileLines(const wchar_t* path, void (*onLine)(void*, const std::string&), void* context)
{
    FILE* f = Interpreter::OpenWideFile(path, "r");
    if (f == nullptr) return false;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while ((n = getline(&buffer, &capacity, f)) >= 0)
        onLine(context, std::string(buffer, static_cast<size_t>(n)));
    std::free(buffer);
    std::fclose(f);
    return true;
}

void PrintTableNumber(FILE* stream, double value)
{
    char text[400];
    InterpText::FormatNumberExact(text, std::isfinite(value) ? value : 0.0);
    std::fputs(text, stream);
}
