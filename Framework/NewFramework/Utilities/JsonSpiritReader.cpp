#include "Utilities/JsonSpirit.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <string_view>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json_spirit
{
namespace
{

// Whether a number outside the double range is too close to zero (rather than too large): the
// power of ten of its first significant digit, with the exponent added, is negative.
bool TendsToZero(std::string_view number)
{
    size_t exponentAt = number.find_first_of("eE");
    std::string_view mantissa = number.substr(0, exponentAt);
    if (!mantissa.empty() && mantissa[0] == '-')
        mantissa.remove_prefix(1);
    size_t point = std::min(mantissa.find('.'), mantissa.size());
    size_t significant = mantissa.find_first_of("123456789");
    if (significant == std::string_view::npos)
        return true;
    long long power = significant < point ? static_cast<long long>(point - significant) - 1
                                          : -static_cast<long long>(significant - point);
    if (exponentAt != std::string_view::npos)
    {
        std::string_view exponent = number.substr(exponentAt + 1);
        bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
            exponent.remove_prefix(1);
        long long value = 0;
        for (char digit : exponent) // saturates far past any double's range
            value = std::min(value * 10 + (digit - '0'), 1000000000LL);
        power += negative ? -value : value;
    }
    return power < 0;
}

// A member's place in name order: its name's first eight bytes as one number, which orders
// most names without comparing them, and its place in the text, which orders equal names.
struct SMemberPlace
{
    uint64_t prefix;
    uint32_t index;
};

uint64_t NamePrefix(std::string_view name)
{
    uint64_t prefix = 0;
    size_t length = std::min(name.size(), sizeof(prefix));
    for (size_t i = 0; i < length; ++i)
        prefix = prefix << 8 | static_cast<unsigned char>(name[i]);
    // An empty name would shift by the whole width, which is undefined.
    return length == 0 || length == sizeof(prefix) ? prefix : prefix << 8 * (sizeof(prefix) - length);
}

// Bytes that end a plain run inside a string: the quote, the backslash and the control
// characters, NUL among them, which marks the end of the text.
constexpr std::array<bool, 256> kJsonStringStops = []
{
    std::array<bool, 256> stops{};
    for (size_t c = 0; c < 0x20; ++c)
        stops[c] = true;
    stops['"'] = stops['\\'] = true;
    return stops;
}();

bool IsJsonDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Numbers with an exponent or this many characters may be refused by RapidJSON for their
// size (an exponent past what their digits allow, more than 308 integer digits); shorter
// plain numbers never are.
constexpr size_t kLongestPlainJsonNumber = 300;

bool RapidJsonTakesNumber(std::string_view number)
{
    std::string copy(number);
    rapidjson::BaseReaderHandler<> ignored;
    rapidjson::Reader reader;
    rapidjson::StringStream stream(copy.c_str());
    return !reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, ignored).IsError();
}

void AppendCodePointAsUtf8(unsigned code, std::string& out)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Reads JSON text by recursive descent, accepting exactly what RapidJSON's reader accepts with
// its default flags, and builds values on a stack: scalars are pushed as they come, and a
// closing object or array moves its members off the top of the stack into one container.
// Strings are copied once, from the text into their value. The text must hold no NUL byte:
// the one after its end then stops every scan, so no scan checks for the end.
template <class ValueT> class JsonValueParser
{
public:
    using Object = typename ValueT::Object;
    using Array = typename ValueT::Array;

    explicit JsonValueParser(const std::string& text) : m_at(text.c_str()), m_end(text.c_str() + text.size())
    {
    }

    bool Parse(ValueT& root)
    {
        SkipSpace();
        if (m_at == m_end || !ParseValue())
            return false;
        SkipSpace();
        if (m_at != m_end)
            return false;
        root = std::move(m_values.back());
        return true;
    }

private:
    void SkipSpace()
    {
        while (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')
            ++m_at;
    }

    bool ParseValue()
    {
        switch (*m_at)
        {
        case '{':
            return ParseObject();
        case '[':
            return ParseArray();
        case '"':
            return ParseStringValue();
        case 'n':
            return SkipWord("null") && Push();
        case 't':
            return SkipWord("true") && Push(true);
        case 'f':
            return SkipWord("false") && Push(false);
        default:
            return ParseNumber();
        }
    }

    bool SkipWord(std::string_view word)
    {
        for (char c : word)
        {
            if (*m_at != c)
                return false;
            ++m_at;
        }
        return true;
    }

    bool ParseObject()
    {
        size_t count = 0;
        if (!ParseEntries('}', count, [this] { return ParseMember(); }))
            return false;
        Object object = TakeMembers(count);
        m_names.resize(m_names.size() - count);
        return Close(count, std::move(object));
    }

    bool ParseMember()
    {
        if (*m_at != '"' || !ParseName())
            return false;
        SkipSpace();
        if (*m_at != ':')
            return false;
        ++m_at;
        SkipSpace();
        return ParseValue();
    }

    bool ParseArray()
    {
        size_t count = 0;
        if (!ParseEntries(']', count, [this] { return ParseValue(); }))
            return false;
        auto first = std::make_move_iterator(m_values.end() - static_cast<ptrdiff_t>(count));
        return Close(count, Array(first, std::make_move_iterator(m_values.end())));
    }

    // From an object's or array's opening bracket to its closing one: entries, each read by
    // parseEntry, between commas. count is how many there were.
    template <class ParseEntry> bool ParseEntries(char closing, size_t& count, ParseEntry parseEntry)
    {
        if (m_depth >= max_read_depth)
            return false;
        ++m_depth;
        ++m_at;
        SkipSpace();
        if (*m_at != closing)
            for (;; ++m_at, SkipSpace())
            {
                if (!parseEntry())
                    return false;
                ++count;
                SkipSpace();
                if (*m_at == closing)
                    break;
                if (*m_at != ',')
                    return false;
            }
        ++m_at;
        return true;
    }

    template <class Container> bool Close(size_t count, Container&& container)
    {
        --m_depth;
        m_values.resize(m_values.size() - count);
        return Push(std::move(container));
    }

    // Sixteen bytes at a time while they lie within the text, then byte by byte.
    const char* PlainRunEnd(const char* at) const
    {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i highestControl = _mm_set1_epi8(0x1F);
        for (; m_end - at >= 16; at += 16)
        {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, highestControl), highestControl);
            __m128i stops = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control);
            if (int mask = _mm_movemask_epi8(stops))
                return at + __builtin_ctz(static_cast<unsigned>(mask));
        }
#endif
        while (!kJsonStringStops[static_cast<unsigned char>(*at)])
            ++at;
        return at;
    }

    bool ParseStringValue()
    {
        const char* first = ++m_at;
        m_at = PlainRunEnd(m_at);
        if (*m_at == '"')
            return Push(std::string(first, m_at++));
        std::string decoded(first, m_at);
        return DecodeRest(decoded) && Push(std::move(decoded));
    }

    // Names are views of the text, or of a decoded copy when they hold escapes.
    bool ParseName()
    {
        const char* first = ++m_at;
        m_at = PlainRunEnd(m_at);
        if (*m_at == '"')
        {
            m_names.emplace_back(first, static_cast<size_t>(m_at++ - first));
            return true;
        }
        std::string& decoded = m_decodedNames.emplace_back(first, m_at);
        if (!DecodeRest(decoded))
            return false;
        m_names.emplace_back(decoded);
        return true;
    }

    // The rest of a string from where its first plain run ends: escapes and plain runs up to
    // the closing quote. A control character or the end of the text refuses it.
    bool DecodeRest(std::string& out)
    {
        while (*m_at == '\\')
        {
            ++m_at;
            if (!DecodeEscape(out))
                return false;
            const char* run = m_at;
            m_at = PlainRunEnd(m_at);
            out.append(run, m_at);
        }
        return *m_at++ == '"';
    }

    bool DecodeEscape(std::string& out)
    {
        char escaped = *m_at++;
        switch (escaped)
        {
        case '"':
        case '\\':
        case '/':
            out += escaped;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            return DecodeCodePoint(out);
        default:
            return false;
        }
    }

    // After "\u": a code point, or a UTF-16 surrogate pair, which must be whole.
    bool DecodeCodePoint(std::string& out)
    {
        unsigned code = 0;
        if (!ReadHex4(code))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            unsigned low = 0;
            if (*m_at != '\\' || *++m_at != 'u' || (++m_at, !ReadHex4(low)) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = ((code - 0xD800) << 10 | (low - 0xDC00)) + 0x10000;
        }
        AppendCodePointAsUtf8(code, out);
        return true;
    }

    bool ReadHex4(unsigned& code)
    {
        for (int i = 0; i < 4; ++i, ++m_at)
        {
            char c = *m_at;
            unsigned digit;
            if (IsJsonDigit(c))
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
            code = code << 4 | digit;
        }
        return true;
    }

    // JSON's number grammar. The common short numbers, at most 18 digits and no exponent, are
    // converted on the way to the value the general conversion gives: a real's digits then
    // make an integer below 2^53 and its power of ten is at most 10^18, both exact doubles, so
    // one division rounds correctly. Other numbers are converted from their text.
    bool ParseNumber()
    {
        static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        constexpr size_t kMaxDigits = std::size(kPowersOfTen) - 1;
        const char* first = m_at;
        bool negative = *m_at == '-';
        if (negative)
            ++m_at;
        uint64_t digits = 0;
        size_t count = 0;
        if (*m_at == '0')
            ++m_at;
        else if (!TakeDigits(digits, count))
            return false;
        size_t integerDigits = count;
        bool real = *m_at == '.';
        if (real && (++m_at, !TakeDigits(digits, count)))
            return false;
        bool exponent = *m_at == 'e' || *m_at == 'E';
        if (exponent)
        {
            ++m_at;
            if (*m_at == '+' || *m_at == '-')
                ++m_at;
            if (!TakeDigits(digits, count))
                return false;
        }
        else if (count <= kMaxDigits && !real)
            return Push(negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits));
        else if (count <= kMaxDigits && digits < uint64_t(1) << 53)
        {
            double value = static_cast<double>(digits) / kPowersOfTen[count - integerDigits];
            return Push(negative ? -value : value);
        }
        std::string_view number(first, static_cast<size_t>(m_at - first));
        if ((exponent || number.size() > kLongestPlainJsonNumber) && !RapidJsonTakesNumber(number))
            return false;
        return PushAnyNumber(number);
    }

    // At least one digit, added to digits and counted; digits only means something while
    // the count stays short.
    bool TakeDigits(uint64_t& digits, size_t& count)
    {
        const char* first = m_at;
        for (; IsJsonDigit(*m_at); ++m_at)
            digits = digits * 10 + static_cast<unsigned>(*m_at - '0');
        count += static_cast<size_t>(m_at - first);
        return m_at != first;
    }

    // Any number: only integers are read to their end as integers.
    bool PushAnyNumber(std::string_view number)
    {
        const char* text = number.data();
        const char* end = text + number.size();
        int64_t signedValue;
        auto [integerStop, integerError] = std::from_chars(text, end, signedValue);
        if (integerStop == end)
        {
            if (integerError == std::errc())
                return Push(signedValue);
            uint64_t unsignedValue;
            if (std::from_chars(text, end, unsignedValue).ec == std::errc())
                return Push(unsignedValue);
        }
        double real;
        auto [stop, error] = std::from_chars(text, end, real);
        if (error == std::errc::result_out_of_range && TendsToZero(number))
            real = *text == '-' ? -0.0 : 0.0;
        else if (error != std::errc() || stop != end)
            return false;
        return Push(real);
    }

    template <class... Args> bool Push(Args&&... args)
    {
        m_values.emplace_back(std::forward<Args>(args)...);
        return true;
    }

    // The top count names and values as one object. A repeated name keeps its last value.
    Object TakeMembers(size_t count)
    {
        const std::string_view* names = m_names.data() + (m_names.size() - count);
        ValueT* values = m_values.data() + (m_values.size() - count);
        Object object;
        if constexpr (std::is_same_v<Object, typename Config_vector::Object>)
        {
            object.reserve(count);
            for (size_t i = 0; i < count; ++i)
                object.emplace_back(std::string(names[i]), std::move(values[i]));
            KeepLastOfRepeatedNames(object);
        }
        else
        {
            // Sorted by name, then by place, so the last of equal names ends each run.
            m_order.clear();
            for (uint32_t i = 0; i < count; ++i)
                m_order.push_back({NamePrefix(names[i]), i});
            auto before = [names](const SMemberPlace& a, const SMemberPlace& b)
            {
                if (a.prefix != b.prefix)
                    return a.prefix < b.prefix;
                int order = names[a.index].compare(names[b.index]);
                return order < 0 || (order == 0 && a.index < b.index);
            };
            // Text this layer wrote has its names in order already.
            if (!std::is_sorted(m_order.begin(), m_order.end(), before))
                std::sort(m_order.begin(), m_order.end(), before);
            typename Object::Members members;
            members.reserve(count);
            for (size_t i = 0; i < count; ++i)
            {
                const SMemberPlace& member = m_order[i];
                const SMemberPlace* next = i + 1 < count ? &m_order[i + 1] : nullptr;
                if (!next || next->prefix != member.prefix || names[next->index] != names[member.index])
                    members.emplace_back(names[member.index], std::move(values[member.index]));
            }
            object = Object(sorted_unique, std::move(members));
        }
        return object;
    }

    // A repeated name keeps the place of its first appearance and the value of its last.
    static void KeepLastOfRepeatedNames(Object& object)
    {
        if (object.size() < 2)
            return;
        std::unordered_map<std::string_view, size_t> firstIndex;
        std::vector<bool> repeated(object.size(), false);
        bool any = false;
        for (size_t i = 0; i < object.size(); ++i)
        {
            auto [it, inserted] = firstIndex.emplace(object[i].name_, i);
            if (!inserted)
            {
                object[it->second].value_ = std::move(object[i].value_);
                repeated[i] = any = true;
            }
        }
        if (!any)
            return;
        size_t kept = 0;
        for (size_t i = 0; i < object.size(); ++i)
            if (!repeated[i])
            {
                if (kept != i)
                    object[kept] = std::move(object[i]);
                ++kept;
            }
        object.resize(kept);
    }

    const char* m_at;
    const char* m_end;
    // Members of the open objects and arrays, innermost last.
    std::vector<ValueT> m_values;
    // Names of the open objects' members, innermost last.
    std::vector<std::string_view> m_names;
    // Names that held escapes, decoded; a deque keeps them in place as it grows.
    std::deque<std::string> m_decodedNames;
    std::vector<SMemberPlace> m_order;
    int m_depth = 0;
};

template <class ValueT> bool ReadText(const std::string& text, ValueT& value)
{
    value = ValueT();
    // Valid JSON never holds a raw NUL byte; refusing one here lets the parser take the NUL
    // after the text for its end.
    if (text.find('\0') != std::string::npos)
        return false;
    return JsonValueParser<ValueT>(text).Parse(value);
}

} // namespace

bool read(const std::string& text, mValue& value)
{
    return ReadText(text, value);
}

bool read(const std::string& text, Value& value)
{
    return ReadText(text, value);
}

} // namespace json_spirit
