/*
 * Formats printf-style patterns against a list of typed arguments. FormatInto goes over the
 * pattern twice: Matches checks the conversions against the arguments without writing, then
 * EmitConversion rebuilds each one and has snprintf render it into an Output. Both passes share
 * Walk and ParseConversion, so they split the pattern alike. The check has to come first, because
 * the writing pass takes arguments without testing their number or kind.
 */
#include "Utilities/FormatArg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace StringHelper
{
namespace
{

// One "%..." conversion of a pattern. Length modifiers are parsed and dropped: the argument's
// own type decides the width of the read.
struct Conversion
{
    // The views point into the pattern, which must outlive the Conversion.
    std::string_view flags;     // "-+ #0" characters
    std::string_view width;     // digits, empty, or "*"
    std::string_view precision; // ".digits", ".", ".*" or empty
    char type = 0;              // conversion character, 0 when the pattern ends early
    size_t length = 0;          // bytes of the whole conversion including '%'

    bool WidthFromArg() const { return width == "*"; }
    bool PrecisionFromArg() const { return precision == ".*"; }
    // Written widths and precisions within the cap ("%800000000d" would take gigabytes).
    bool WithinCap() const
    {
        return (WidthFromArg() || DigitsValue(width) <= MaxFieldWidth) &&
               (PrecisionFromArg() ||
                DigitsValue(precision.substr(precision.empty() ? 0 : 1)) <= MaxFieldWidth);
    }

    // Stops counting past the cap, so that no run of digits overflows.
    static size_t DigitsValue(std::string_view digits)
    {
        // Sticks at 257 once past the cap: "9999" goes 9, 99, 257, 257.
        size_t value = 0;
        for (char d : digits)
            value = std::min(value * 10 + static_cast<size_t>(d - '0'), MaxFieldWidth + 1);
        return value;
    }
};

bool WithinCap(long long fieldFromArg)
{
    // A negative width is allowed, since printf takes it as left-justified. Comparing with both
    // bounds avoids negating the smallest long long, which would overflow.
    return fieldFromArg >= -static_cast<long long>(MaxFieldWidth) &&
           fieldFromArg <= static_cast<long long>(MaxFieldWidth);
}

Conversion ParseConversion(std::string_view s)
{
    Conversion c;
    // Starts at 1 because s begins with the '%'.
    size_t i = 1;
    auto take = [&](auto accept) {
        size_t start = i;
        while (i < s.size() && accept(s[i]))
            ++i;
        return s.substr(start, i - start);
    };
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    // strchr also finds the terminating zero of its list, so a zero byte in the pattern must be
    // ruled out separately.
    c.flags = take([](char ch) { return std::strchr("-+ #0", ch) != nullptr && ch != 0; });
    if (i < s.size() && s[i] == '*')
        c.width = s.substr(i++, 1);
    else
        c.width = take(digit);
    if (i < s.size() && s[i] == '.')
    {
        size_t start = i++;
        if (i < s.size() && s[i] == '*')
            ++i;
        else
            take(digit);
        c.precision = s.substr(start, i - start);
    }
    take([](char ch) { return std::strchr("hljztLq", ch) != nullptr && ch != 0; });
    if (i >= s.size())
        return c;
    c.type = s[i];
    c.length = i + 1;
    return c;
}

bool Accepts(char type, FormatArg::Kind kind)
{
    using K = FormatArg::Kind;
    // Walk has already refused type 0, which strchr would otherwise find in each of these lists.
    if (std::strchr("diuxXoc", type))
        return kind == K::Signed || kind == K::Unsigned;
    if (std::strchr("fFeEgGaA", type))
        return kind == K::Real;
    if (type == 's')
        return kind == K::Text;
    if (type == 'p')
        return kind == K::Pointer;
    return false;
}

class Output
{
public:
    Output(char* buf, size_t cap) : m_buf(buf), m_cap(cap) {}

    void Append(const char* text, size_t n)
    {
        // Writing stops when the buffer is full, but m_used keeps counting, which gives the full
        // length. With a cap of 8 and 5 bytes used, 2 more fit and the last stays free for the
        // zero. The test also keeps m_cap - 1 from wrapping at a cap of 0.
        if (m_buf && m_used + 1 < m_cap)
        {
            size_t room = m_cap - 1 - m_used;
            std::memcpy(m_buf + m_used, text, n < room ? n : room);
        }
        m_used += n;
    }

    void Append(std::string_view text) { Append(text.data(), text.size()); }

    void Finish()
    {
        if (m_buf && m_cap > 0)
            m_buf[m_used < m_cap ? m_used : m_cap - 1] = 0;
    }

    size_t Used() const { return m_used; }

private:
    char* m_buf;
    size_t m_cap;
    size_t m_used = 0;
};

// Walks the pattern, calling plain(text) for literal runs and conversion(c) for each
// conversion; returns false when the pattern is malformed or conversion() refuses.
template <typename Plain, typename Conv> bool Walk(std::string_view format, Plain plain, Conv conversion)
{
    size_t plainStart = 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        plain(format.substr(plainStart, i - plainStart));
        if (i + 1 < format.size() && format[i + 1] == '%')
        {
            plain("%");
            // Steps over the second '%', so that it does not start a conversion of its own.
            plainStart = ++i + 1;
            continue;
        }
        Conversion c = ParseConversion(format.substr(i));
        if (c.type == 0 || !c.WithinCap() || !conversion(c))
            return false;
        // Lands on the conversion's last character, as the loop adds one more: "%5d" at 0 leaves i
        // at 2 and plainStart at 3.
        i += c.length - 1;
        plainStart = i + 1;
    }
    plain(format.substr(plainStart));
    return true;
}

bool Matches(std::string_view format, const FormatArg* args, size_t count)
{
    size_t next = 0;
    auto takeInt = [&]
    {
        const bool field =
            next < count && args[next].kind == FormatArg::Kind::Signed && WithinCap(args[next].s);
        ++next;
        return field;
    };
    bool ok = Walk(format, [](std::string_view) {}, [&](const Conversion& c) {
        if (c.WidthFromArg() && !takeInt())
            return false;
        if (c.PrecisionFromArg() && !takeInt())
            return false;
        // Arguments are used up in C's order: width, precision, then the value. EmitConversion
        // must take them in the same order.
        return next < count && Accepts(c.type, args[next++].kind);
    });
    // Arguments left over also make the pattern fail.
    return ok && next == count;
}

template <typename T> void Emit(Output& out, const std::string& pattern, T value)
{
    char local[256];
    // snprintf returns the length the full text needs, so a result of 256 or more means local was
    // cut and a second run into a larger buffer is needed.
    int len = std::snprintf(local, sizeof local, pattern.c_str(), value);
    if (len < 0)
        return;
    if (static_cast<size_t>(len) < sizeof local)
    {
        out.Append(local, static_cast<size_t>(len));
        return;
    }
    std::string big(static_cast<size_t>(len) + 1, '\0');
    std::snprintf(big.data(), big.size(), pattern.c_str(), value);
    out.Append(big.data(), static_cast<size_t>(len));
}

void EmitConversion(Output& out, const Conversion& c, const FormatArg*& arg)
{
    std::string pattern = "%";
    pattern += c.flags;
    // A '*' is replaced by the argument's digits: "%*d" with 5 and 42 is rendered as "%5lld" of
    // 42. The pointer is taken by reference, so the caller's position moves on too.
    if (c.WidthFromArg())
        pattern += std::to_string((arg++)->s);
    else
        pattern += c.width;
    if (c.PrecisionFromArg())
        pattern += "." + std::to_string((arg++)->s);
    else
        pattern += c.precision;

    const FormatArg& value = *arg++;
    using K = FormatArg::Kind;
    switch (c.type)
    {
    case 's':
        // A string_view need not end in a zero, which "%s" relies on, hence the copy.
        Emit(out, pattern + 's', std::string(value.text).c_str());
        return;
    case 'p':
        Emit(out, pattern + 'p', value.p);
        return;
    case 'c':
        Emit(out, pattern + 'c', static_cast<int>(value.kind == K::Signed ? value.s : (long long)value.u));
        return;
    case 'd':
    case 'i':
        // The arguments are held as 64-bit values, so "ll" is put in whatever length the pattern
        // wrote.
        Emit(out, pattern + "ll" + c.type, value.kind == K::Signed ? value.s : (long long)value.u);
        return;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    {
        // A negative 32-bit value shown as unsigned keeps its 32 bits, as "%u" of -1 gives
        // 4294967295 in C.
        unsigned long long bits = value.u;
        // Values below INT32_MIN do not fit 32 bits and keep all 64.
        if (value.kind == K::Signed && value.s < 0 && value.s >= INT32_MIN)
            bits = static_cast<uint32_t>(value.s);
        Emit(out, pattern + "ll" + c.type, bits);
        return;
    }
    default:
        // Accepts lets only the floating-point letters get this far.
        Emit(out, pattern + c.type, value.d);
        return;
    }
}

} // namespace

size_t FormatInto(char* buf, size_t cap, std::string_view format, const FormatArg* args, size_t count)
{
    Output out(buf, cap);
    // Matches works with its own index, so args still points at the first argument when the
    // writing pass begins to advance it.
    if (!Matches(format, args, count))
        out.Append(format);
    else
        Walk(format, [&](std::string_view text) { out.Append(text); },
             [&](const Conversion& c) {
                 EmitConversion(out, c, args);
                 return true;
             });
    out.Finish();
    return out.Used();
}

bool IsIntegerOnlyPattern(std::string_view format)
{
    // Text without any conversion passes; a malformed pattern fails in Walk itself.
    return Walk(format, [](std::string_view) {}, [](const Conversion& c) {
        return !c.WidthFromArg() && !c.PrecisionFromArg() && (c.type == 'd' || c.type == 'i' || c.type == 'u');
    });
}

} // namespace StringHelper
