#include "core/SettingsData.h"
#include "core/SettingsValue.h"
#include "core/SettingsLoadProblems.h"
#include "core/SettingsPassword.h"
#include "core/AppServices.h"
#include "core/Axis.h"
#include "core/MathUtil.h"
#include "core/MySettings.h"
#include "core/ThemeColourTable.h"
#include "core/TranslationTable.h"
#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cstdlib>
#include <string>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

SettingsData SettingsDataInstance;
juce::StringArray RecentFilesList;
int64_t AppStartTime = 0;
int64_t LogTickRate = 1000000;

namespace
{
enum class Rule { AsRead, Flag, Range, Sign, Count, RunMinutes };

// Per-index defaults of array fields: the listed values, then 0.
int ByIndex(int i, std::initializer_list<int> v) { return i < (int) v.size() ? v.begin()[i] : 0; }
double ByIndex(int i, std::initializer_list<double> v) { return i < (int) v.size() ? v.begin()[i] : 0.0; }

// The jog potentiometer's response curve, with k = 1023 / centre (integer
// division). The centre is held to 1..341, so k >= 3 and both stay finite.
double JogPotR0(int centre)
{
    int k = 1023 / std::max(centre, 1);
    return k > 2 ? centre / (double) (k - 2) : 0.0;
}

double JogPotR1(int centre)
{
    int k = 1023 / std::max(centre, 1);
    return k > 2 ? 2.0 * std::log((double) (k - 1)) : 0.0;
}

juce::String IndexKey(const char* name, int i) { return juce::String(name) + juce::String(i); }

/// A read-only view of the store's properties, taken once per load.
class KeyView
{
public:
    explicit KeyView(const juce::StringPairArray& p)
    {
        for (int i = 0; i < p.size(); ++i)
            map.emplace(p.getAllKeys()[i], p.getAllValues()[i]);
    }
    const juce::String* Find(const juce::String& key) const
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }
    int Size() const { return (int) map.size(); }

private:
    std::unordered_map<juce::String, juce::String> map;
};

/// Decimal integer the way atoi reads it (white space, one sign, digits up to
/// the first other character), saturated to the int range instead of overflowing.
int ParseInt(const juce::String& text, bool* saturated = nullptr)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') { negative = *p == '-'; ++p; }
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = std::min<int64_t>(v * 10 + (*p - '0'), (int64_t) INT_MAX + 2);
    const int64_t signedV = negative ? -v : v;
    if (saturated != nullptr) *saturated = signedV < INT_MIN || signedV > INT_MAX;
    return (int) std::clamp<int64_t>(signedV, INT_MIN, INT_MAX);
}

/// Every hexadecimal digit of the text in order, other characters skipped;
/// only the last eight count.
uint32_t ParseColour(const juce::String& text)
{
    uint32_t v = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        int h = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());
        if (h >= 0) v = (v << 4) | (uint32_t) h;
    }
    return v;
}

int ApplyRule(int v, Rule rule, int lo, int hi)
{
    switch (rule)
    {
        case Rule::Flag:  return v > 0 ? 1 : 0;
        case Rule::Range: return std::clamp(v, lo, hi);
        case Rule::Sign:  return (v > 0) - (v < 0);
        case Rule::Count: return v < INT_MAX ? v + 1 : v;
        default:          return v;
    }
}

juce::StringArray loadProblems;

/// The shortest text that reads back as the same double.
juce::String NumberText(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? juce::String(buf, (size_t) (r.ptr - buf)) : juce::String(v);
}

/// A value of the file that was not taken as written, with the one used.
void SayNotTaken(const juce::String& key, const juce::String& raw, const juce::String& why, const juce::String& used)
{
    const juce::String shown = raw.length() > 40 ? raw.substring(0, 40) + "..." : raw;
    loadProblems.add("The setting \"" + key + "\" holds \"" + shown + "\", which " + why + "; " + used
                     + " is used instead.");
}

/// The whole text, white space around it allowed, as a decimal number read
/// the same in every locale ("nan" and "inf" included); false when the text
/// is not one number.
bool ReadNumber(const juce::String& text, double& value)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", (locale_t) 0);
    const std::string t = text.trim().toStdString();
    if (t.empty() || cLocale == (locale_t) 0) return false;
    char* end = nullptr;
    value = strtod_l(t.c_str(), &end, cLocale);
    return end == t.c_str() + t.size();
}

/// Whether the whole text, white space around it allowed, is a sign and digits.
bool IsIntegerText(const juce::String& text)
{
    // The trimmed text must outlive the pointer that walks it.
    const juce::String trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    if (*p == '+' || *p == '-') ++p;
    if (! (*p >= '0' && *p <= '9')) return false;
    while (*p >= '0' && *p <= '9') ++p;
    return p.isEmpty();
}

int LoadInt(const KeyView& s, const juce::String& key, Rule rule, int lo, int hi, int dflt)
{
    auto* raw = s.Find(key);
    if (raw == nullptr) return ApplyRule(dflt, rule, lo, hi);
    int v = 0;
    juce::String why;
    double d = 0;
    if (IsIntegerText(*raw))
    {
        bool saturated = false;
        v = ParseInt(*raw, &saturated);
        if (saturated) why = "lies beyond the whole numbers a setting holds";
    }
    else if (ReadNumber(*raw, d))
    {
        // "nan" or "1e-320" would read as 0 or 1 digit by digit: a line limit
        // of 1 stops the preview after one line, a flag of 0 hides a readout.
        if (! std::isfinite(d)) { v = dflt; why = "is not a finite number"; }
        else if (d != std::trunc(d)) { v = dflt; why = "is not a whole number"; }
        else if (std::fabs(d) > (double) INT_MAX) { v = dflt; why = "lies beyond the whole numbers a setting holds"; }
        else v = (int) d;
    }
    else
    {
        v = ParseInt(*raw);
        why = "is not a number";
    }
    const int used = ApplyRule(v, rule, lo, hi);
    if (why.isEmpty() && used != v)
    {
        if (rule == Rule::Flag && v != 0 && v != 1) why = "is neither 0 nor 1";
        else if (rule == Rule::Range) why = v < lo ? "is below its least value " + juce::String(lo)
                                                   : "is above its greatest value " + juce::String(hi);
    }
    if (why.isNotEmpty()) SayNotTaken(key, *raw, why, juce::String(used));
    return used;
}

double LoadDouble(const KeyView& s, const juce::String& key, Rule rule, double lo, double hi, double dflt)
{
    auto* raw = s.Find(key);
    if (raw == nullptr) return dflt;
    double v = 0;
    juce::String why;
    if (! ReadNumber(*raw, v))
    {
        v = raw->getDoubleValue();
        why = "is not a number";
    }
    // nan and inf read as numbers, but no range rule can hold them back.
    if (! std::isfinite(v))
    {
        SayNotTaken(key, *raw, "is not a finite number", NumberText(dflt));
        return dflt;
    }
    // A subnormal value is no usable number: a speed or a scale of 1e-320
    // divides into infinity.
    if (v != 0.0 && std::fabs(v) < DBL_MIN)
    {
        v = 0.0;
        if (why.isEmpty()) why = "is too small to be a usable number";
    }
    v += 0.0;   // -0 reads as 0
    double used = v;
    if (rule == Rule::Range && v < lo)
    {
        // Zero or less where only a positive value has a meaning (a speed, a
        // step, a scale) is no value of the setting at all: its smallest
        // value, a traverse of 0.001 mm/min, would make every move endless.
        // Below zero where the range starts at zero and the default is above
        // it (an axis's speed or acceleration limit) likewise: its least
        // value, 0, means "no limit" to the planner.
        const bool noValue = (lo > 0.0 && v <= 0.0) || (lo == 0.0 && v < 0.0 && dflt > 0.0);
        used = noValue ? dflt : lo;
        if (why.isEmpty()) why = "is below its least value " + NumberText(lo);
    }
    else if (rule == Rule::Range && v > hi)
    {
        used = hi;
        if (why.isEmpty()) why = "is above its greatest value " + NumberText(hi);
    }
    if (why.isNotEmpty()) SayNotTaken(key, *raw, why, NumberText(used));
    return used;
}

uint32_t LoadColour(const KeyView& s, const juce::String& key, uint32_t dflt)
{
    auto* raw = s.Find(key);
    return raw != nullptr ? ParseColour(*raw) : dflt;
}

/// Copies at most maxChars characters (and never more than the field holds
/// before its terminator), always terminated.
void CopyText(wchar_t* field, size_t fieldSize, size_t maxChars, const juce::String& text)
{
    size_t limit = std::min(fieldSize - 1, maxChars), n = 0;
    for (auto p = text.getCharPointer(); n < limit && ! p.isEmpty(); ++n)
        field[n] = (wchar_t) p.getAndAdvance();
    std::fill(field + n, field + fieldSize, L'\0');
}

juce::String FieldText(const wchar_t* field, size_t fieldSize);

// A text refused at load is the user's: the file keeps it as written until
// the setting is given another value. Key -> the text read, and the field's
// value when it was refused (a field still holding that value was not set).
struct RefusedText
{
    juce::String written;
    juce::String fieldValue;
};
std::unordered_map<juce::String, RefusedText> refusedTexts;

void LoadText(const KeyView& s, const juce::String& key, wchar_t* field, size_t fieldSize, size_t maxChars)
{
    auto* raw = s.Find(key);
    const size_t limit = std::min(fieldSize - 1, maxChars);
    // A text cut to the field could name another file or program than the
    // one written: a value too long is refused whole.
    if (raw != nullptr && (size_t) raw->length() > limit)
    {
        field[fieldSize - 1] = L'\0';
        const juce::String kept = FieldText(field, fieldSize);
        refusedTexts[key] = { *raw, kept };
        // A password is never shown; it stays in force whole (SettingsPassword::InForce).
        if (key == "password")
        {
            loadProblems.add("The settings password in the settings file has " + juce::String(raw->length())
                             + " characters, more than the " + juce::String((int) limit)
                             + " its field holds. The settings stay protected by it: enter it whole to open the "
                               "settings, and give a shorter one on their General page.");
            return;
        }
        loadProblems.add("The setting \"" + key + "\" holds " + juce::String(raw->length())
                         + " characters, more than the " + juce::String((int) limit)
                         + " it can hold; it was not taken and keeps its value \"" + kept.substring(0, 200)
                         + "\". The settings file keeps the text as it was written until the setting is changed.");
        return;
    }
    CopyText(field, fieldSize, maxChars, raw != nullptr ? *raw : juce::String());
}

/// The field's text up to its terminator (or its end when another writer left
/// none); values that are not Unicode characters become U+FFFD.
juce::String FieldText(const wchar_t* field, size_t fieldSize)
{
    std::vector<juce::juce_wchar> chars;
    for (size_t i = 0; i < fieldSize && field[i] != 0; ++i)
    {
        auto c = (uint32_t) field[i];
        chars.push_back(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? (juce::juce_wchar) 0xFFFD : (juce::juce_wchar) c);
    }
    chars.push_back(0);
    return juce::String(juce::CharPointer_UTF32(chars.data()));
}

juce::File ResolvePath(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path)
                                            : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

void LoadRecentFiles(const KeyView& s, const char* countKey, const char* itemKey, int limit, juce::StringArray& out)
{
    out.clear();
    // The store cannot hold more entries than keys: a damaged count costs nothing.
    int n = std::min(LoadInt(s, countKey, Rule::AsRead, 0, 0, 0), s.Size());
    for (int i = 0; i < n && out.size() < limit; ++i)
    {
        auto* path = s.Find(IndexKey(itemKey, i));
        if (path != nullptr && path->isNotEmpty() && ResolvePath(*path).exists())
            out.add(*path);
    }
}

// A pair of travel limits whose negative end lies above its positive end
// leaves the axis no travel at all, and the limit checks would judge moves
// against a range that is not one: the axis takes both defaults and the start
// says so.
void UncrossLimits(const char* negKey, const char* posKey, const char* what, double* neg, double* pos,
                   const double* negDefault, const double* posDefault)
{
    for (int i = 0; i < 9; ++i)
    {
        if (! (neg[i] > pos[i])) continue;
        loadProblems.add("The " + juce::String(what) + " of axis " + Axis::LetterText(i) + ", \"" + IndexKey(negKey, i)
                         + "\" " + NumberText(neg[i]) + " and \"" + IndexKey(posKey, i) + "\" " + NumberText(pos[i])
                         + ", have the negative limit above the positive one; the defaults " + NumberText(negDefault[i])
                         + " and " + NumberText(posDefault[i]) + " are used instead.");
        neg[i] = negDefault[i];
        pos[i] = posDefault[i];
    }
}

void UncrossAllLimits(SettingsData& d)
{
    static const std::unique_ptr<SettingsData> defaults = SettingsValue::DefaultRecord();
    UncrossLimits("motorLimitNeg", "motorLimitPos", "motor limits", d.motorLimitNeg, d.motorLimitPos,
                  defaults->motorLimitNeg, defaults->motorLimitPos);
    UncrossLimits("motionLimitNeg", "motionLimitPos", "travel limits", d.motionLimitNeg, d.motionLimitPos,
                  defaults->motionLimitNeg, defaults->motionLimitPos);
}

void LoadFields(const KeyView& s, SettingsData& d, juce::StringArray& recent)
{
#define VT_INT(name, rule, lo, hi, ...) d.name = LoadInt(s, #name, Rule::rule, lo, hi, __VA_ARGS__);
#define VT_INTS(name, count, rule, lo, hi, ...) \
    for (int i = 0; i < (count); ++i) d.name[i] = LoadInt(s, IndexKey(#name, i), Rule::rule, lo, hi, __VA_ARGS__);
#define VT_DBL(name, rule, lo, hi, ...) d.name = LoadDouble(s, #name, Rule::rule, lo, hi, __VA_ARGS__);
#define VT_DBLS(name, count, rule, lo, hi, ...) \
    for (int i = 0; i < (count); ++i) d.name[i] = LoadDouble(s, IndexKey(#name, i), Rule::rule, lo, hi, __VA_ARGS__);
#define VT_TEXT(name, capacity, maxChars) LoadText(s, #name, d.name, std::size(d.name), maxChars);
#define VT_COLOUR(name, dflt) d.name = LoadColour(s, #name, dflt);
#define VT_NOKEY_INT(name) d.name = 0;
#define VT_DERIVED_INT(name, ...) d.name = __VA_ARGS__;
#define VT_DERIVED_DBL(name, ...) d.name = __VA_ARGS__;
#define VT_RECENT_FILES(countKey, itemKey, limit) LoadRecentFiles(s, #countKey, #itemKey, d.limit, recent);
#define VT_KINEMATICS(name, key) \
    d.name = AppServices::KinematicsIdByName(s.Find(#key) ? s.Find(#key)->toStdString() : std::string(), 1);
#include "core/SettingsFields.def"
}

juce::String FormatDouble(double v)
{
    // to_chars is locale-free and prints the exact binary value correctly rounded.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 20);
    return r.ec == std::errc() ? juce::String(buf, (size_t) (r.ptr - buf)) : juce::String("0");
}

juce::String FormatColour(uint32_t c)
{
    return "0x" + juce::String::toHexString((int) c);
}

juce::String LocalTimeText(int64_t ms)
{
    time_t t = (time_t) (ms / 1000);
    struct tm local {};
    localtime_r(&t, &local);
    char buf[64];
    auto n = std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
    return juce::String(buf, n);
}

/// The record's keys and values in the order they are written; set into the
/// store in one pass.
using Pairs = std::vector<std::pair<juce::String, juce::String>>;

void Put(Pairs& s, const juce::String& key, const juce::String& value)
{
    s.emplace_back(key, value);
}

void SaveKinematics(Pairs& s, const char* key, int id)
{
    auto text = [](const std::string& t) { return juce::String::fromUTF8(t.data(), (int) t.size()); };
    Put(s, key, text(AppServices::KinematicsNameById(id)));
    for (const auto& k : AppServices::KinematicsList())
        for (const auto& p : k.params)
            Put(s, juce::String(key) + "_" + text(k.name) + "_" + text(p.name), FormatDouble(p.value));
}

// Running time is counted from the start of the run, and each save adds only
// what it has not counted yet, so several saves in one run count it once.
int64_t timCountedFrom = 0;   // AppStartTime the count below belongs to
int64_t timCountedUntil = 0;  // wall-clock ms up to which the running time is in `tim`

double RoundHalfEven(double x)
{
    double f = std::floor(x), frac = x - f;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) return f + 1.0;
    return f;
}

int MinutesToCount(int64_t now)
{
    if (timCountedFrom != AppStartTime || timCountedUntil == 0)
    {
        timCountedFrom = AppStartTime;
        timCountedUntil = AppStartTime > 0 ? AppStartTime : now;
    }
    if (now <= timCountedUntil)
        return 0;
    auto minutes = (int64_t) RoundHalfEven((double) (now - timCountedUntil) / 60000.0);
    timCountedUntil += minutes * 60000;
    return (int) std::min<int64_t>(minutes, INT_MAX);
}

int AddMinutes(int tim, int minutes)
{
    return (int) std::min<int64_t>((int64_t) tim + minutes, INT_MAX);
}

// A text field's value; a field that still holds what it kept when the
// file's text was refused writes that text back unchanged.
void PutText(Pairs& s, const char* key, const juce::String& value)
{
    auto refused = refusedTexts.find(key);
    if (refused == refusedTexts.end())
    {
        Put(s, key, value);
        return;
    }
    if (value == refused->second.fieldValue)
    {
        Put(s, key, refused->second.written);
        return;
    }
    // Given another value since: that value is the setting now.
    refusedTexts.erase(refused);
    Put(s, key, value);
}

void SaveFields(Pairs& s, SettingsData& d, int runMinutes)
{
#define VT_INT(name, rule, ...) \
    if (Rule::rule == Rule::RunMinutes) d.name = AddMinutes(d.name, runMinutes); \
    Put(s, #name, juce::String(d.name));
#define VT_INTS(name, count, ...) \
    for (int i = 0; i < (count); ++i) Put(s, IndexKey(#name, i), juce::String(d.name[i]));
#define VT_DBL(name, ...) Put(s, #name, FormatDouble(d.name));
#define VT_DBLS(name, count, ...) \
    for (int i = 0; i < (count); ++i) Put(s, IndexKey(#name, i), FormatDouble(d.name[i]));
#define VT_TEXT(name, capacity, maxChars) PutText(s, #name, FieldText(d.name, std::size(d.name)));
#define VT_COLOUR(name, dflt) Put(s, #name, FormatColour(d.name));
#define VT_DERIVED_INT(name, ...) Put(s, #name, juce::String(d.name));
#define VT_DERIVED_DBL(name, ...) Put(s, #name, FormatDouble(d.name));
#define VT_RECENT_FILES(countKey, itemKey, limit) \
    Put(s, #countKey, juce::String(RecentFilesList.size())); \
    for (int i = 0; i < RecentFilesList.size(); ++i) Put(s, IndexKey(#itemKey, i), RecentFilesList[i]);
#define VT_KINEMATICS(name, key) SaveKinematics(s, #key, d.name);
#include "core/SettingsFields.def"
}
}

void SettingsData::StoreFields(SettingsData& to, const SettingsData& from)
{
    using SettingsValue::StoreOne;
    StoreOne(to.loadedFromOtherFile, from.loadedFromOtherFile);
    StoreOne(to.profileName, from.profileName);
    StoreOne(to.profilesFolder, from.profilesFolder);
#define VT_INT(name, ...)                 StoreOne(to.name, from.name);
#define VT_INTS(name, ...)                StoreOne(to.name, from.name);
#define VT_DBL(name, ...)                 StoreOne(to.name, from.name);
#define VT_DBLS(name, ...)                StoreOne(to.name, from.name);
#define VT_TEXT(name, capacity, maxChars) StoreOne(to.name, from.name);
#define VT_COLOUR(name, dflt)             StoreOne(to.name, from.name);
#define VT_NOKEY_INT(name)                StoreOne(to.name, from.name);
#define VT_DERIVED_INT(name, ...)         StoreOne(to.name, from.name);
#define VT_DERIVED_DBL(name, ...)         StoreOne(to.name, from.name);
#define VT_KINEMATICS(name, key)          StoreOne(to.name, from.name);
#include "core/SettingsFields.def"
}

juce::StringArray SettingsLoadProblems::Take()
{
    juce::StringArray taken;
    taken.swapWith(loadProblems);
    return taken;
}

juce::String SettingsLoadProblems::ForAlert(const juce::StringArray& problems, int listed)
{
    if (problems.size() <= listed) return problems.joinIntoString("\n\n");
    juce::String text = juce::String(problems.size()) + " values of the settings were not taken as written "
                        "(the log lists them all):";
    for (int i = 0; i < listed; ++i) text << "\n" << problems[i];
    text << "\n... and " << (problems.size() - listed) << " more.";
    return text;
}

void SettingsData::Load()
{
    loadProblems.clear();
    refusedTexts.clear();
    juce::StringPairArray props;
    if (auto* store = MySettingsInstance)
    {
        const juce::ScopedLock sl(store->getLock());
        props = store->getAllProperties();
    }
    KeyView view(props);

    // Built aside and stored field by field: fields without a key keep their values.
    auto d = std::make_unique<SettingsData>(SettingsDataInstance);
    juce::StringArray recent;
    LoadFields(view, *d, recent);
    UncrossAllLimits(*d);
    SettingsData::StoreFields(SettingsDataInstance, *d);
    RecentFilesList = recent;

    ThemeColourTable::BuildFromBaseColour(3, juce::Colour(SettingsDataInstance.displayColorCustom));
}

juce::String SettingsPassword::InForce()
{
    const juce::String field = FieldText(SettingsDataInstance.password, std::size(SettingsDataInstance.password));
    const auto refused = refusedTexts.find("password");
    if (refused != refusedTexts.end() && field == refused->second.fieldValue) return refused->second.written;
    return field;
}

void SettingsPassword::Clear()
{
    std::fill(std::begin(SettingsDataInstance.password), std::end(SettingsDataInstance.password), L'\0');
    refusedTexts.erase("password");
}

bool SettingsData::Save()
{
    auto* store = MySettingsInstance;
    if (store == nullptr)
        return true;
    auto& d = SettingsDataInstance;
    auto now = juce::Time::currentTimeMillis();

    // One write for the whole record instead of one per key.
    store->doNotSave = true;
    Pairs pairs;
    pairs.reserve(2048);
    Put(pairs, "password", FieldText(d.password, std::size(d.password)));
    Put(pairs, "applicatonStart", LocalTimeText(AppStartTime));
    Put(pairs, "applicatonEnd", LocalTimeText(now));
    Put(pairs, "version", "2018424");
    SaveFields(pairs, d, MinutesToCount(now));
    store->SetValues(pairs);

    // Settings loaded from another file must not overwrite the profile's own.
    if (d.loadedFromOtherFile == 0)
    {
        store->doNotSave = false;
        return store->SaveIfNeeded();
    }
    return true;
}

bool SettingsData::Shutdown()
{
    bool saved = true;
    if (MySettingsInstance != nullptr)
    {
        saved = Save();
        delete MySettingsInstance;
        MySettingsInstance = nullptr;
    }
    delete TranslationTableInstance;
    TranslationTableInstance = nullptr;
    return saved;
}
