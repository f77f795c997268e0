// TextUtil::KeyPressToText: the text that key bindings are stored and shown in.
#include "core/TextUtil.h"
#include <cstdio>

namespace
{
struct KeyName { uint32_t code; const char* text; };

// Key codes are those of the framework on Linux (extended keys carry 0x10000000).
const KeyName kNamedKeys[] = {
    { 0x20, "Space" }, { 0x0D, "Return" }, { 0x1B, "Escape" }, { 0x08, "Backspace" },
    { 0x10000051, "Left" }, { 0x10000053, "Right" }, { 0x10000052, "Up" }, { 0x10000054, "Down" },
    { 0x10000055, "PageUp" }, { 0x10000056, "PageDown" }, { 0x10000050, "Home" }, { 0x10000057, "End" },
    { 0x10000063, "Insert" }, { 0x100000FF, "Delete" }, { 0x09, "Tab" },
    { 0xFFEEFF00, "Play" }, { 0xFFEEFF01, "Stop" }, { 0xFFEEFF02, "FastForward" }, { 0xFFEEFF03, "Rewind" },
    { 0x100000AB, "NUM+" }, { 0x100000AD, "NUM-" }, { 0x100000AA, "NUM*" }, { 0x100000AF, "NUM/" },
    { 0x100000AC, "NUMseparator" }, { 0x100000AE, "NUM." }, { 0x1000009F, "NUMdelete" },
    { 0x10D, "\xC4\x8C" },   // c with caron -> C with caron (U+010C)
    { 0x107, "\xC4\x86" },   // c with acute -> C with acute (U+0106)
    { 0x161, "\xC5\xA0" },   // s with caron -> S with caron (U+0160)
    { 0x111, "\xC4\x90" },   // d with stroke -> D with stroke (U+0110)
    { 0x17E, "\xC5\xBD" },   // z with caron -> Z with caron (U+017D)
};

void AppendUtf8(std::string& s, uint32_t c)
{
    if (c < 0x80) s += (char)c;
    else
    {
        s += (char)(0xC0 | (c >> 6));
        s += (char)(0x80 | (c & 0x3F));
    }
}

void AppendKeyName(std::string& s, uint32_t k)
{
    if (k >= 33 && k <= 175)
    {
        // Only a-z have an upper-case form in this range; a fixed ASCII mapping
        // keeps stored bindings the same under every locale.
        AppendUtf8(s, (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k);
        return;
    }
    for (const auto& n : kNamedKeys)
        if (n.code == k) { s += n.text; return; }
    if (k >= 0x100000BE && k <= 0x100000CD)
    {
        s += "F" + std::to_string(k - 0x100000BE + 1);
        return;
    }
    if (k >= 0x100000B0 && k <= 0x100000B9)
    {
        s += "NUM";
        s += (char)('0' + (k - 0x100000B0));
        return;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%x", k);
    s += hex;
}
}

namespace TextUtil
{
std::string KeyPressToText(int keyCode, int modifierFlags)
{
    const int mods = modifierFlags & (ModShift | ModCtrl | ModAlt);
    if (keyCode == 0 && mods == 0) return {};
    // Every key keeps its modifier prefixes, "/" included: Ctrl+/ and / are
    // different bindings.
    std::string s;
    if (mods & ModShift) s += "Shift+";
    if (mods & ModCtrl) s += "Ctrl+";
    if (mods & ModAlt) s += "Alt+";
    AppendKeyName(s, (uint32_t)keyCode);
    return s;
}

std::string KeyPressToText(int64_t keyValue)
{
    const uint64_t v = (uint64_t)keyValue;
    return KeyPressToText((int)(uint32_t)(v & 0xFFFFFFFFu), (int)(uint32_t)(v >> 32));
}
}
