#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace StringHelper
{

// One argument of a printf-style call, with the kind of value it holds. Formatting checks
// every conversion of the pattern against these kinds, so that a pattern that comes from
// data (a language file, a server reply) can never read an argument as the wrong type.
struct FormatArg
{
    enum class Kind
    {
        Signed,
        Unsigned,
        Real,
        Text,
        Pointer
    };

    Kind kind;
    union
    {
        long long s;
        unsigned long long u;
        double d;
        const void* p;
    };
    std::string_view text;

    template <typename T> FormatArg(const T& value) : kind(Kind::Signed), s(0)
    {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, bool>)
        {
            kind = Kind::Signed;
            s = value ? 1 : 0;
        }
        else if constexpr (std::is_enum_v<U>)
        {
            kind = Kind::Signed;
            s = static_cast<long long>(value);
        }
        else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
        {
            kind = Kind::Signed;
            s = value;
        }
        else if constexpr (std::is_integral_v<U>)
        {
            kind = Kind::Unsigned;
            u = value;
        }
        else if constexpr (std::is_floating_point_v<U>)
        {
            kind = Kind::Real;
            d = static_cast<double>(value);
        }
        else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
        {
            kind = Kind::Text;
            text = value;
        }
        else if constexpr (std::is_convertible_v<U, const char*>)
        {
            kind = Kind::Text;
            const char* c = value;
            text = c ? std::string_view(c) : std::string_view("(null)");
        }
        else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>)
        {
            kind = Kind::Pointer;
            p = static_cast<const void*>(value);
        }
        else
        {
            static_assert(std::is_pointer_v<U>, "type cannot be formatted");
        }
    }
};

// The widest field and the largest precision a conversion may ask for, written or taken from
// an argument; a pattern asking for more is not formatted.
inline constexpr size_t MaxFieldWidth = 256;

// Formats into buf (at most cap bytes including the terminating zero, cut when longer) and
// returns the full length the text needs, like snprintf. A pattern whose conversions do not
// match the arguments (wrong kind, too few or too many, %n) or exceed MaxFieldWidth is copied
// out as plain text.
size_t FormatInto(char* buf, size_t cap, std::string_view format, const FormatArg* args, size_t count);

// True when every conversion of the pattern is from the %d family (d, i, u) or "%%": the only
// patterns that text from data files may use.
bool IsIntegerOnlyPattern(std::string_view format);

} // namespace StringHelper
