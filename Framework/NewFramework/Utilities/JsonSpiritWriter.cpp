/*
 * Turns a JSON value tree into compact text, with no spaces or line breaks, appended piece by
 * piece to one string. Both write overloads start WriteValue, which picks the form by the value's
 * type and calls itself for array elements. Objects go through WriteMembers, which comes back to
 * WriteValue for each member, so the call depth follows the nesting of the data. The options are
 * handed down unchanged and matter only to WriteReal, where one flag decides whether zeros pad the
 * digits.
 */
#include "Utilities/JsonSpirit.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

namespace json_spirit
{
namespace
{

void WriteString(const std::string& text, std::string& out)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Where char is signed, the bytes of a UTF-8 sequence are negative and would compare
            // below 0x20; the cast lets them pass through unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
            {
                const char escaped[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
                out.append(escaped, sizeof escaped);
            }
            else
                out += c;
        }
    }
    out += '"';
}

// 16 significant digits, always with a decimal point so that a real reads back as a real.
// Locale-independent: to_chars formats as printf does in the C locale.
void WriteReal(double value, unsigned options, std::string& out)
{
    // JSON has no form for infinity or NaN, so such a value reads back as null and not as a
    // number.
    if (!std::isfinite(value))
    {
        SKY_LOG("JSON writer: a non-finite real was written as null");
        out += "null";
        return;
    }
    // The two largest doubles round past the double range at 16 digits; they keep a 17th so
    // that they read back.
    static const double largestSafe = std::nextafter(std::nextafter(DBL_MAX, 0.0), 0.0);
    int precision = std::fabs(value) > largestSafe ? 17 : 16;
    char buffer[40];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision).ptr;
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    // The exponent is split off so that the point and zeros go before it: 1e+20 becomes 1 and
    // e+20. Without an exponent find returns npos, and min makes the mantissa the whole text.
    size_t exponent = std::min(text.find('e'), text.size());
    std::string mantissa(text.substr(0, exponent));
    if (mantissa.find('.') == std::string::npos)
        mantissa += '.';
    // "%.16g" has dropped the trailing zeros; without the option they come back as "%#.16g"
    // writes them, up to 16 significant digits.
    if (!(options & remove_trailing_zeros))
    {
        // Leading zeros and the point are not significant: 0.5 has one digit and gains 15 zeros,
        // 100. has three and gains 13. A zero value has no such digit and counts as one, giving
        // 0.000000000000000.
        size_t firstSignificant = mantissa.find_first_not_of("-0.");
        size_t significant = 1;
        if (firstSignificant != std::string::npos)
            significant =
                mantissa.size() - firstSignificant - (mantissa.find('.') > firstSignificant ? 1 : 0);
        // A 17-digit mantissa would wrap the unsigned subtraction, so the comparison comes first.
        mantissa.append(significant < 16 ? 16 - significant : 0, '0');
    }
    // JSON wants a digit after the point.
    if (mantissa.back() == '.')
        mantissa += '0';
    out += mantissa;
    out += text.substr(exponent);
}

template <typename Integer> void WriteInteger(Integer value, std::string& out)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Declared ahead because WriteMembers and WriteValue call each other.
template <class ValueT> void WriteValue(const ValueT& value, unsigned options, std::string& out);

void WriteMembers(const mObject& object, unsigned options, std::string& out)
{
    bool first = true;
    for (const auto& [name, member] : object)
    {
        if (!first)
            out += ',';
        first = false;
        WriteString(name, out);
        out += ':';
        WriteValue(member, options, out);
    }
}

// Pairs are written in their stored order, and a name that occurs twice is written twice.
void WriteMembers(const Object& object, unsigned options, std::string& out)
{
    bool first = true;
    for (const Pair& pair : object)
    {
        if (!first)
            out += ',';
        first = false;
        WriteString(pair.name_, out);
        out += ':';
        WriteValue(pair.value_, options, out);
    }
}

template <class ValueT> void WriteValue(const ValueT& value, unsigned options, std::string& out)
{
    switch (value.type())
    {
    case obj_type:
        out += '{';
        WriteMembers(value.get_obj(), options, out);
        out += '}';
        break;
    case array_type:
    {
        out += '[';
        bool first = true;
        for (const ValueT& element : value.get_array())
        {
            if (!first)
                out += ',';
            first = false;
            WriteValue(element, options, out);
        }
        out += ']';
        break;
    }
    case str_type:
        WriteString(value.get_str(), out);
        break;
    case bool_type:
        out += value.get_bool() ? "true" : "false";
        break;
    case int_type:
        // Unsigned values are fetched as such, so that one above 9223372036854775807 is not
        // printed as negative.
        if (value.is_uint64())
            WriteInteger(value.get_uint64(), out);
        else
            WriteInteger(value.get_int64(), out);
        break;
    case real_type:
        WriteReal(value.get_real(), options, out);
        break;
    case null_type:
        out += "null";
        break;
    }
}

} // namespace

std::string write(const mValue& value, unsigned options)
{
    std::string out;
    WriteValue(value, options, out);
    return out;
}

std::string write(const Value& value, unsigned options)
{
    std::string out;
    WriteValue(value, options, out);
    return out;
}

} // namespace json_spirit
