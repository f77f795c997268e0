#pragma once
// The built-in templates of the user-defined commands, in the order a reload
// offers them. Static texts; any thread.
namespace UserDefinedTemplates
{
    struct Template
    {
        const char* name;  ///< the name of its header line
        const char* text;  ///< the whole file, lines ending in a line feed
    };
    constexpr int count = 5;
    extern const Template templates[count];
}
