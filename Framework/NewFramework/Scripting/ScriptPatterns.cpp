/*
 * Runs Lua patterns for find, match, gmatch and gsub while charging the work to a step counter the
 * owner supplies, so that a costly pattern ends in a Lua error instead of holding the thread. Each
 * function prepares an SPatternMatch, and the matcher then needs a Restart before the Match at
 * each start position; Match walks the pattern and recurses where it may have to backtrack.
 * Captures live in a fixed array that the recursion fills and undoes. The closures share one
 * counter through their first upvalue, so its memory must outlive them, and it is not refilled
 * here.
 */
#include "Scripting/ScriptPatterns.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <ctype.h>

// Lua raises its errors with longjmp: nothing on the matcher's frames may need destroying.
namespace
{
constexpr int MaxCaptures = 32;    // as the standard library allows
constexpr int MaxMatchDepth = 200; // nested pattern items, as the standard matcher allows
constexpr char Escape = '%';
constexpr char Specials[] = "^$*+?.([%-";
constexpr ptrdiff_t CaptureUnfinished = -1;
constexpr ptrdiff_t CapturePosition = -2;
// What handing a capture to Lua and calling a replacement function cost, counted in matching
// steps.
constexpr int64_t ValueSteps = 8;
constexpr int64_t CallSteps = 32;

// The ctype tests need a value from 0 to 255; a plain char may be signed, and byte 0xE9 would then
// reach them as -23.
unsigned char Byte(const char* at)
{
    return static_cast<unsigned char>(*at);
}

// One match of a pattern against a subject. Pointers into the pattern stop at patternEnd; the
// subject's text (a Lua string) has a terminating zero at subjectEnd, which the frontier reads.
struct SPatternMatch
{
    lua_State* state;
    int64_t* stepsLeft;
    const char* subjectBegin;
    const char* subjectEnd;
    const char* patternEnd;
    int depthLeft;
    int level; // captures opened so far
    struct
    {
        const char* begin;
        ptrdiff_t length; // or CaptureUnfinished, CapturePosition
    } captures[MaxCaptures];

    // Keeps pointers only, so the subject and pattern strings must stay reachable from Lua while
    // the match is used. The level and depthLeft are left unset: Restart has to run before Match.
    void Prepare(lua_State* on, int64_t* budget, const char* subject, size_t subjectLength,
                 const char* pattern, size_t patternLength)
    {
        state = on;
        stepsLeft = budget;
        subjectBegin = subject;
        subjectEnd = subject + subjectLength;
        patternEnd = pattern + patternLength;
    }

    // Before each attempt at a position.
    void Restart()
    {
        depthLeft = MaxMatchDepth;
        level = 0;
    }

    void Spend(int64_t steps)
    {
        // The counter is put back to zero rather than left negative, so a script that catches the
        // error fails again at its next step.
        if ((*stepsLeft -= steps) < 0)
        {
            *stepsLeft = 0;
            luaL_error(state, "pattern match ran too long");
        }
    }

    const char* Match(const char* s, const char* p);
    const char* MatchFrom(const char* s, const char* p);
    const char* MatchFrontier(const char* s, const char* p);
    const char* ClassEnd(const char* p);
    bool MatchBracketClass(int c, const char* p, const char* classEnd);
    bool SingleMatch(const char* s, const char* p, const char* classEnd);
    const char* MatchBalance(const char* s, const char* p);
    const char* MaxExpand(const char* s, const char* p, const char* classEnd);
    const char* MinExpand(const char* s, const char* p, const char* classEnd);
    const char* StartCapture(const char* s, const char* p, ptrdiff_t what);
    const char* EndCapture(const char* s, const char* p);
    const char* MatchCapture(const char* s, int digit);
    int CaptureToClose();
    int CheckCapture(int digit);
    void PushCapture(int i, const char* s, const char* e);
    int PushCaptures(const char* s, const char* e);
};

// The classes a '%' letter names, by their lower-case letters (the upper case names the
// complement), and their tests in the same order; "%z", the zero byte, comes on its own.
constexpr char ClassLetters[] = "acdglpsuwx";
using CharacterTest = int (*)(int);
const CharacterTest ClassTests[] = {::isalpha, ::iscntrl, ::isdigit, ::isgraph, ::islower,
                                    ::ispunct, ::isspace, ::isupper, ::isalnum, ::isxdigit};

bool MatchClass(int c, int classLetter)
{
    const int letter = std::tolower(classLetter);
    // strchr also finds the terminating zero, so a zero byte after '%' is kept away from it;
    // otherwise the index would run one past the tests.
    const char* named = letter != 0 ? std::strchr(ClassLetters, letter) : nullptr;
    bool result;
    if (letter == 'z')
        result = c == 0;
    else if (named)
        result = ClassTests[named - ClassLetters](c) != 0;
    else
        return classLetter == c; // an escaped character stands for itself
    return std::islower(classLetter) ? result : !result;
}

// Finds where a single item ends, so that the caller can look for a repetition there: for "[a-z]+"
// the result points at '+', for "%d" just past the 'd'.
const char* SPatternMatch::ClassEnd(const char* p)
{
    const char* start = p;
    switch (*p++)
    {
    case Escape:
        if (p == patternEnd)
            luaL_error(state, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            ++p;
        // The body runs before the test for ']', so a ']' right after '[' or "[^" is a member of
        // the set: "[]x]" holds ']' and 'x'.
        do
        {
            if (p == patternEnd)
                luaL_error(state, "malformed pattern (missing ']')");
            if (*p++ == Escape && p < patternEnd)
                ++p; // an escaped character, ']' included
        } while (*p != ']');
        Spend(p - start);
        return p + 1;
    default:
        return p;
    }
}

// p is the set's '[', classEnd its ']'.
bool SPatternMatch::MatchBracketClass(int c, const char* p, const char* classEnd)
{
    Spend(classEnd - p);
    bool inSet = true;
    if (p[1] == '^')
    {
        // inSet is the answer on a hit, so negating the set only swaps what is returned. For
        // "[^a-c]" and 'b' the range test hits and the answer is false.
        inSet = false;
        ++p;
    }
    while (++p < classEnd)
    {
        if (*p == Escape)
        {
            ++p;
            if (MatchClass(c, Byte(p)))
                return inSet;
        }
        else if (p[1] == '-' && p + 2 < classEnd)
        {
            // p moves to the upper end, so the next ++p leaves the whole range behind. In "[a-]" p
            // + 2 is the ']' itself, so no range is read and '-' counts as a plain member.
            p += 2;
            if (Byte(p - 2) <= c && c <= Byte(p))
                return inSet;
        }
        else if (Byte(p) == c)
            return inSet;
    }
    return !inSet;
}

bool SPatternMatch::SingleMatch(const char* s, const char* p, const char* classEnd)
{
    // Even '.' fails at the end of the subject, which keeps the terminating zero from being
    // matched as text.
    if (s >= subjectEnd)
        return false;
    const int c = Byte(s);
    switch (*p)
    {
    case '.':
        return true;
    case Escape:
        return MatchClass(c, Byte(p + 1));
    case '[':
        return MatchBracketClass(c, p, classEnd - 1);
    default:
        return Byte(p) == c;
    }
}

const char* SPatternMatch::MatchBalance(const char* s, const char* p)
{
    if (p >= patternEnd - 1)
        luaL_error(state, "malformed pattern (missing arguments to '%%b')");
    if (s >= subjectEnd || *s != *p)
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    for (const char* at = s + 1; at < subjectEnd; ++at)
    {
        // Testing the closing character first lets equal delimiters work: "%b||" ends at the
        // second bar. With "%b()" on "(a(b)c)d", depth goes 1, 2, 1, 0 and the result points at
        // 'd'.
        if (*at == close)
        {
            if (--depth == 0)
            {
                Spend(at - s);
                return at + 1;
            }
        }
        else if (*at == open)
            ++depth;
    }
    Spend(subjectEnd - s);
    return nullptr;
}

// Takes as many characters as the item allows, then gives them back one at a time until the rest
// of the pattern fits: "a*ab" on "aab" counts 2, fails there, and succeeds with 1.
const char* SPatternMatch::MaxExpand(const char* s, const char* p, const char* classEnd)
{
    ptrdiff_t count = 0;
    while (SingleMatch(s + count, p, classEnd))
        ++count;
    Spend(count);
    for (; count >= 0; --count)
        if (const char* result = Match(s + count, classEnd + 1))
            return result;
    return nullptr;
}

// The reverse order of MaxExpand: the rest of the pattern is tried first, and one more character
// is taken only when that fails, so the shortest run wins.
const char* SPatternMatch::MinExpand(const char* s, const char* p, const char* classEnd)
{
    for (;;)
    {
        if (const char* result = Match(s, classEnd + 1))
            return result;
        if (!SingleMatch(s, p, classEnd))
            return nullptr;
        ++s;
    }
}

// The capture is recorded before the rest is matched, because the rest closes it and may refer to
// it; when the rest fails, dropping the level frees the slot for another path.
const char* SPatternMatch::StartCapture(const char* s, const char* p, ptrdiff_t what)
{
    if (level >= MaxCaptures)
        luaL_error(state, "too many captures");
    captures[level].begin = s;
    captures[level].length = what;
    ++level;
    const char* result = Match(s, p);
    if (!result)
        --level;
    return result;
}

int SPatternMatch::CaptureToClose()
{
    // Parentheses close from the inside out, so the newest open capture is the one: in "((a)b)"
    // the first ')' closes capture 2.
    for (int open = level - 1; open >= 0; --open)
        if (captures[open].length == CaptureUnfinished)
            return open;
    return luaL_error(state, "invalid pattern capture");
}

const char* SPatternMatch::EndCapture(const char* s, const char* p)
{
    const int closing = CaptureToClose();
    captures[closing].length = s - captures[closing].begin;
    const char* result = Match(s, p);
    // The capture opens again on failure, since a caller that backtracks may reach the ')' at
    // another place and must find it unfinished.
    if (!result)
        captures[closing].length = CaptureUnfinished;
    return result;
}

int SPatternMatch::CheckCapture(int digit)
{
    const int index = digit - '1';
    if (index < 0 || index >= level || captures[index].length == CaptureUnfinished)
        return luaL_error(state, "invalid capture index %%%d", index + 1);
    return index;
}

const char* SPatternMatch::MatchCapture(const char* s, int digit)
{
    const int index = CheckCapture(digit);
    const auto length = static_cast<size_t>(captures[index].length);
    Spend(static_cast<int64_t>(length));
    // The length test comes first so that memcmp does not read past the subject: a capture of 3
    // bytes cannot repeat where only 2 remain.
    if (static_cast<size_t>(subjectEnd - s) >= length && std::memcmp(captures[index].begin, s, length) == 0)
        return s + length;
    return nullptr;
}

// The pattern from p matched from s: the end of the match, or null.
const char* SPatternMatch::Match(const char* s, const char* p)
{
    if (depthLeft-- == 0)
        luaL_error(state, "pattern too complex");
    s = MatchFrom(s, p);
    // MatchFrom returns from many places; giving the level back here covers them all, so the count
    // measures nesting and not calls in total.
    ++depthLeft;
    return s;
}

// Items the rest of the match follows on from go on in the loop; the others recurse.
const char* SPatternMatch::MatchFrom(const char* s, const char* p)
{
    while (p != patternEnd)
    {
        Spend(1);
        switch (*p)
        {
        case '(':
            // "()" captures a position: both parentheses are passed over at once and no ')' is
            // left to close it.
            return StartCapture(s, p[1] == ')' ? p + 2 : p + 1,
                                p[1] == ')' ? CapturePosition : CaptureUnfinished);
        case ')':
            return EndCapture(s, p + 1);
        case '$':
            if (p + 1 == patternEnd)
                return s == subjectEnd ? s : nullptr;
            break; // elsewhere an ordinary character
        case Escape:
            if (p[1] == 'b')
            {
                s = MatchBalance(s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (p[1] == 'f')
            {
                p = MatchFrontier(s, p + 2);
                if (!p)
                    return nullptr;
                continue;
            }
            if (std::isdigit(Byte(p + 1)))
            {
                s = MatchCapture(s, Byte(p + 1));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        // One character class with its optional repetition.
        const char* classEnd = ClassEnd(p);
        const char suffix = classEnd < patternEnd ? *classEnd : '\0';
        if (!SingleMatch(s, p, classEnd))
        {
            // A failed item ends the match without a suffix or with '+', which needs at least one.
            // At the end of the pattern the suffix is zero, which means no repetition.
            if (suffix != '*' && suffix != '?' && suffix != '-')
                return nullptr;
            p = classEnd + 1; // none is enough
            continue;
        }
        switch (suffix)
        {
        case '?':
            // Taking the character is tried first and through a call, so that a failure comes back
            // here; leaving it out needs no way back and stays in the loop.
            if (const char* result = Match(s + 1, classEnd + 1))
                return result;
            p = classEnd + 1;
            continue;
        case '+':
            return MaxExpand(s + 1, p, classEnd);
        case '*':
            return MaxExpand(s, p, classEnd);
        case '-':
            return MinExpand(s, p, classEnd);
        default:
            ++s;
            p = classEnd;
            continue;
        }
    }
    return s;
}

// p is the frontier's set: where the pattern goes on when the set starts at s, else null.
const char* SPatternMatch::MatchFrontier(const char* s, const char* p)
{
    if (*p != '[')
        luaL_error(state, "missing '[' after '%%f' in pattern");
    const char* classEnd = ClassEnd(p);
    // Both ends of the subject count as a zero byte. "%f[%w]" on "the" matches at the start, since
    // zero is outside the set and 't' is in it.
    const int previous = s == subjectBegin ? 0 : Byte(s - 1);
    const int current = s < subjectEnd ? Byte(s) : 0;
    if (!MatchBracketClass(previous, p, classEnd - 1) && MatchBracketClass(current, p, classEnd - 1))
        return classEnd;
    return nullptr;
}

void SPatternMatch::PushCapture(int i, const char* s, const char* e)
{
    Spend(ValueSteps);
    // Asking for the first capture of a pattern without captures gives the whole match; "%1" in a
    // replacement text relies on this.
    if (i >= level)
    {
        if (i != 0)
            luaL_error(state, "invalid capture index %%%d", i + 1);
        lua_pushlstring(state, s, static_cast<size_t>(e - s)); // the whole match
        return;
    }
    const ptrdiff_t length = captures[i].length;
    if (length == CaptureUnfinished)
        luaL_error(state, "unfinished capture");
    if (length == CapturePosition)
        lua_pushinteger(state, captures[i].begin - subjectBegin + 1);
    else
        lua_pushlstring(state, captures[i].begin, static_cast<size_t>(length));
}

// The captures, or the whole match from s to e when the pattern has none (s non-null).
int SPatternMatch::PushCaptures(const char* s, const char* e)
{
    const int count = level == 0 && s ? 1 : level;
    luaL_checkstack(state, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PushCapture(i, s, e);
    return count;
}

int64_t* StepsLeft(lua_State* state)
{
    return static_cast<int64_t*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// A position counted from the end when negative, as the string library reads them.
lua_Integer RelativePosition(lua_Integer position, size_t length)
{
    if (position >= 0)
        return position;
    // Negating in unsigned arithmetic also works for the smallest integer, which has no signed
    // counterpart. For length 5, -2 gives 4 and -9 gives 0.
    if (0u - static_cast<size_t>(position) > length)
        return 0;
    return static_cast<lua_Integer>(length) + position + 1;
}

bool HasSpecials(const char* pattern, size_t length)
{
    // strchr would find a zero byte in the terminator of Specials, so zero bytes are passed over
    // as ordinary characters.
    for (size_t i = 0; i < length; ++i)
        if (pattern[i] != '\0' && std::strchr(Specials, pattern[i]))
            return true;
    return false;
}

// The first place of the needle in the text, or null; every byte looked at is paid for.
const char* FindPlain(SPatternMatch& match, const char* text, size_t textLength, const char* needle,
                      size_t needleLength)
{
    if (needleLength == 0)
        return text;
    if (needleLength > textLength)
        return nullptr;
    const char* last = text + (textLength - needleLength); // the last place it could start
    for (const char* at = text; at <= last;)
    {
        const auto* first =
            static_cast<const char*>(std::memchr(at, needle[0], static_cast<size_t>(last - at) + 1));
        match.Spend((first ? first : last) - at + 1);
        if (!first)
            return nullptr;
        size_t same = 1;
        while (same < needleLength && first[same] == needle[same])
            ++same;
        match.Spend(static_cast<int64_t>(same));
        if (same == needleLength)
            return first;
        // Only one byte is skipped, as a match may overlap the failed try: "aab" in "aaab" is
        // found at the second 'a'.
        at = first + 1;
    }
    return nullptr;
}

int FindOrMatch(lua_State* state, bool find)
{
    size_t subjectLength, patternLength;
    const char* subject = luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    lua_Integer start = RelativePosition(luaL_optinteger(state, 3, 1), subjectLength);
    if (start < 1)
        start = 1;
    else if (start > static_cast<lua_Integer>(subjectLength) + 1)
    {
        lua_pushnil(state);
        return 1;
    }
    SPatternMatch match;
    match.Prepare(state, StepsLeft(state), subject, subjectLength, pattern, patternLength);
    match.Spend(static_cast<int64_t>(patternLength));
    if (find && (lua_toboolean(state, 4) || !HasSpecials(pattern, patternLength)))
    {
        const char* found = FindPlain(match, subject + start - 1,
                                      subjectLength - static_cast<size_t>(start) + 1, pattern, patternLength);
        if (!found)
        {
            lua_pushnil(state);
            return 1;
        }
        lua_pushinteger(state, found - subject + 1);
        // The end is inclusive: "ll" in "hello" has offset 2 and gives 3 and 4. An empty pattern
        // gives an end one less than its start.
        lua_pushinteger(state, found - subject + static_cast<lua_Integer>(patternLength));
        return 2;
    }
    const bool anchored = *pattern == '^';
    const char* body = anchored ? pattern + 1 : pattern;
    const char* from = subject + start - 1;
    // The start at subjectEnd is tried too, for patterns that can match nothing; an anchored
    // pattern gets one try.
    do
    {
        match.Restart();
        if (const char* end = match.Match(from, body))
        {
            if (!find)
                return match.PushCaptures(from, end);
            lua_pushinteger(state, from - subject + 1);
            // end is exclusive and counted from 0, which equals the inclusive position counted
            // from 1. The null arguments below keep the whole match out when there are no
            // captures.
            lua_pushinteger(state, end - subject);
            return match.PushCaptures(nullptr, nullptr) + 2;
        }
    } while (from++ < match.subjectEnd && !anchored);
    lua_pushnil(state);
    return 1;
}

int Find(lua_State* state)
{
    return FindOrMatch(state, true);
}

int MatchFunction(lua_State* state)
{
    return FindOrMatch(state, false);
}

// What a gmatch iterator keeps between calls, in a userdata beside the subject and pattern it
// reads (its upvalues 1 and 2, which keep them alive).
struct SGlobalMatch
{
    SPatternMatch match;
    const char* pattern;
    const char* next;      // where the next search starts
    const char* lastMatch; // the end of the last match, which an empty match may not repeat
};

int GlobalMatchStep(lua_State* state)
{
    auto* global = static_cast<SGlobalMatch*>(lua_touserdata(state, lua_upvalueindex(3)));
    SPatternMatch& match = global->match;
    // The iterator may be called from another coroutine than the one that made it, so errors and
    // results must go to the calling state.
    match.state = state;
    for (const char* from = global->next; from <= match.subjectEnd; ++from)
    {
        match.Restart();
        const char* end = match.Match(from, global->pattern);
        if (end && end != global->lastMatch)
        {
            // After "%a*" takes all of "abc", the next search starts at the end, finds an empty
            // match ending at lastMatch and skips it, so the iteration stops.
            global->next = global->lastMatch = end;
            return match.PushCaptures(from, end);
        }
    }
    return 0;
}

int GlobalMatch(lua_State* state)
{
    size_t subjectLength, patternLength;
    const char* subject = luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    int64_t* stepsLeft = StepsLeft(state);
    // Extra arguments must go: the closure takes the top three values as upvalues, and they have
    // to be the subject, the pattern and the userdata in that order.
    lua_settop(state, 2);
    auto* global = static_cast<SGlobalMatch*>(lua_newuserdata(state, sizeof(SGlobalMatch)));
    global->match.Prepare(state, stepsLeft, subject, subjectLength, pattern, patternLength);
    // The whole pattern is kept, so a leading '^' is no anchor here and matches the character
    // itself.
    global->pattern = pattern;
    global->next = subject;
    global->lastMatch = nullptr;
    lua_pushcclosure(state, GlobalMatchStep, 3);
    return 1;
}

// The replacement text with its "%0"-"%9" and "%%" read, added to the buffer.
void AddReplacementText(SPatternMatch& match, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* state = match.state;
    size_t length;
    const char* text = lua_tolstring(state, 3, &length);
    match.Spend(static_cast<int64_t>(length));
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != Escape)
        {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        ++i;
        // After a '%' at the very end, i equals length and the string's terminating zero is read,
        // which is no digit and raises the error below.
        if (!std::isdigit(Byte(text + i)))
        {
            if (text[i] != Escape)
                luaL_error(state, "invalid use of '%c' in replacement string", Escape);
            luaL_addchar(&buffer, text[i]);
        }
        else if (text[i] == '0')
        {
            match.Spend(e - s);
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        }
        else
        {
            match.PushCapture(text[i] - '1', s, e);
            size_t captured;
            luaL_tolstring(state, -1, &captured);
            match.Spend(static_cast<int64_t>(captured));
            // luaL_tolstring pushed a string above the capture; the capture has to go, as the
            // buffer may keep its own value just beneath and luaL_addvalue takes only the top.
            lua_remove(state, -2);
            luaL_addvalue(&buffer);
        }
    }
}

void AddReplacement(SPatternMatch& match, luaL_Buffer& buffer, const char* s, const char* e,
                    int replacementType)
{
    lua_State* state = match.state;
    if (replacementType == LUA_TFUNCTION)
    {
        match.Spend(CallSteps);
        lua_pushvalue(state, 3);
        lua_call(state, match.PushCaptures(s, e), 1);
    }
    else if (replacementType == LUA_TTABLE)
    {
        match.PushCapture(0, s, e);
        lua_gettable(state, 3);
    }
    else
    {
        AddReplacementText(match, buffer, s, e);
        return;
    }
    // nil and false mean no replacement, yet the match still counts towards the total that gsub
    // returns.
    if (!lua_toboolean(state, -1))
    {
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<size_t>(e - s)); // the match stays as it was
    }
    else if (!lua_isstring(state, -1))
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    luaL_addvalue(&buffer);
}

int Substitute(lua_State* state)
{
    size_t subjectLength, patternLength;
    const char* from = luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    const int replacementType = lua_type(state, 3);
    // A subject of n bytes has n + 1 places for an empty match, so the default sets no real limit:
    // gsub("abc", "", "-") gives "-a-b-c-" and 4.
    const lua_Integer maxReplacements =
        luaL_optinteger(state, 4, static_cast<lua_Integer>(subjectLength) + 1);
    luaL_argcheck(state,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchored = *pattern == '^';
    if (anchored)
    {
        ++pattern;
        --patternLength;
    }
    SPatternMatch match;
    match.Prepare(state, StepsLeft(state), from, subjectLength, pattern, patternLength);
    match.Spend(static_cast<int64_t>(patternLength));
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    const char* lastMatch = nullptr;
    lua_Integer replaced = 0;
    while (replaced < maxReplacements)
    {
        match.Restart();
        const char* end = match.Match(from, pattern);
        // An empty match right where the last one ended is refused, and the next branch copies a
        // byte and moves on; that keeps the loop from standing still.
        if (end && end != lastMatch)
        {
            ++replaced;
            AddReplacement(match, buffer, from, end, replacementType);
            from = lastMatch = end;
        }
        else if (from < match.subjectEnd)
            luaL_addchar(&buffer, *from++);
        else
            break;
        if (anchored)
            break;
    }
    match.Spend(match.subjectEnd - from);
    luaL_addlstring(&buffer, from, static_cast<size_t>(match.subjectEnd - from));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, replaced);
    return 2;
}
} // namespace

// Expects the library table on top of the stack and leaves it there; the other functions in it
// stay as they are. Each closure holds only the address of the counter.
void ReplacePatternFunctions(lua_State* state, int64_t* stepsLeft)
{
    const luaL_Reg functions[] = {
        {"find", Find}, {"match", MatchFunction}, {"gmatch", GlobalMatch}, {"gsub", Substitute}};
    for (const luaL_Reg& function : functions)
    {
        lua_pushlightuserdata(state, stepsLeft);
        lua_pushcclosure(state, function.func, 1);
        lua_setfield(state, -2, function.name);
    }
}
