/*
 * Holds stateless text helpers for searching, splitting, case, slicing, number grouping and
 * hashing. Utf8Substring and TruncateWithEllipsis count code points; the other functions that take
 * strings work on bytes. The hashes widen each byte as a signed value, which has to stay so
 * because stored names and ids depend on the results.
 */
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <utf8.h>

namespace StringHelper
{

// Built on first use, so it is ready even when Format runs during the initialisation of another
// static object.
const std::string& EmptyFormatMessage()
{
    static const std::string message = "Empty format string passed to StringHelper::Format()";
    return message;
}

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search text would match without moving forward, and the loop below would never end.
    if (search.empty() || text.size() < search.size())
        return text;
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, from))
    {
        result.append(text, from, at - from);
        result += replacement;
        // The search resumes in the source text after the match, so inserted text is never
        // searched again: replacing "a" with "aa" ends after one pass.
        from = at + search.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

// Appends to out without clearing it. Each character of delimiters separates on its own, and empty
// pieces are dropped: "a,,b" split at "," gives "a" and "b". Without delimiters a non-empty text
// comes back as one piece.
void Split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out)
{
    size_t start = 0;
    while (start <= text.size())
    {
        size_t at = delimiters.empty() ? std::string::npos : text.find_first_of(delimiters, start);
        size_t end = at == std::string::npos ? text.size() : at;
        if (end > start)
            out.push_back(text.substr(start, end - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
}

uint32_t CountOccurrences(const std::string& text, const std::string& search)
{
    if (search.empty())
        return 0;
    uint32_t count = 0;
    // Matches don't overlap: "aa" is found once in "aaa".
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + search.size()))
        ++count;
    return count;
}

std::string ToLower(const std::string& text)
{
    std::string result(text);
    std::locale locale;
    // Converts one byte at a time, so a multi-byte UTF-8 character is never mapped as a whole.
    for (char& c : result)
        c = std::tolower(c, locale);
    return result;
}

std::string ToUpper(const std::string& text)
{
    std::string result(text);
    std::locale locale;
    for (char& c : result)
        c = std::toupper(c, locale);
    return result;
}

// An empty text counts as whitespace; a carriage return does not.
bool IsWhitespace(const std::string& text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            return false;
    return true;
}

bool IsNewline(uint32_t codePoint)
{
    return codePoint == 10;
}
bool IsTab(uint32_t codePoint)
{
    return codePoint == 9;
}

bool IsSpaceCharacter(uint32_t codePoint)
{
    // Tab, line feed, space, no-break space (160) and ideographic space (12288).
    return codePoint == 9 || codePoint == 10 || codePoint == 32 || codePoint == 160 || codePoint == 12288;
}

bool IsBreakCharacter(uint32_t codePoint)
{
    return IsSpaceCharacter(codePoint) || codePoint == 45;
}

std::string Utf8Substring(const std::string& text, size_t first, size_t count)
{
    // Walks the whole text, so invalid UTF-8 throws even when it lies outside the requested range.
    size_t total = static_cast<size_t>(utf8::distance(text.begin(), text.end()));
    if (count == 0 || first >= total)
        return {};
    auto begin = text.begin();
    utf8::advance(begin, first, text.end());
    if (count == ToEnd)
        return std::string(begin, text.end());
    auto end = begin;
    // The count is clamped to what remains, because utf8::advance throws when it runs past the
    // end.
    utf8::advance(end, std::min(count, total - first), text.end());
    return std::string(begin, end);
}

std::string TruncateWithEllipsis(const std::string& text, uint32_t maxLength, int32_t mode)
{
    size_t n = text.empty() ? 0 : static_cast<size_t>(utf8::distance(text.begin(), text.end()));
    size_t m = maxLength;
    if (text.empty() || n <= m)
        return text;
    // There is no room for text beside the dots, so only the first m of them are returned; a limit
    // of 0 gives an empty string.
    if (m <= 3)
        return std::string("...", m);
    // Mode 0 keeps the tail, 1 both ends, and any other value the head. "abcdefgh" limited to 6
    // becomes "...fgh", "ab...h" or "abc...".
    if (mode == 0)
        return "..." + Utf8Substring(text, n - (m - 3), ToEnd);
    if (mode == 1)
    {
        size_t i = n / 2, j = n - n / 2;
        size_t leftKeep = i, rightSkip = 0;
        // Shortens the longer half by one code point at a time, at the cut in the middle. On a tie
        // the right half gives way first, so the left may end up one longer.
        while (leftKeep + (j - rightSkip) + 3 > m)
        {
            if (j - rightSkip < leftKeep)
                --leftKeep;
            else
                ++rightSkip;
        }
        return Utf8Substring(text, 0, leftKeep) + "..." + Utf8Substring(text, i + rightSkip, ToEnd);
    }
    return Utf8Substring(text, 0, m - 3) + "...";
}

std::string InsertThousandsSeparators(const std::string& text, const std::string& separator)
{
    bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    size_t d = digits.size();
    if (d <= 3)
        return text;
    std::string result = negative ? "-" : "";
    for (size_t k = 0; k < d; ++k)
    {
        result += digits[k];
        // True when the digits still to come are a multiple of three; the second test keeps a
        // separator off the end. For "12345", d % 3 is 2, so k = 1 matches and the result is
        // "12,345" with a comma.
        if ((k + 4 - d % 3) % 3 == 0 && k + 1 != d)
            result += separator;
    }
    return result;
}

std::string FormatNumberWithSeparator(uint32_t value, const std::string& separator)
{
    std::string suffix;
    while (value > 999)
    {
        // Groups are peeled off from the right and padded to three digits, so that 1005 gives
        // "1,005" and not "1,5".
        suffix = separator + Format("%03d", value % 1000) + suffix;
        value /= 1000;
    }
    return Format("%d%s", value, suffix);
}

int32_t FindStringInVector(const std::vector<std::string>& list, const std::string& text)
{
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}

int32_t RemoveStringFromVector(std::vector<std::string>& list, const std::string& text, bool all)
{
    if (all)
        return static_cast<int32_t>(std::erase(list, text));
    const auto found = std::find(list.begin(), list.end(), text);
    if (found == list.end())
        return 0;
    list.erase(found);
    return 1;
}

uint32_t HashFNV1a(const char* text, uint32_t basis, uint32_t prime)
{
    uint32_t h = basis;
    // Byte 0xE9 enters the XOR as 0xFFFFFFE9. A null or empty text returns the basis itself.
    for (const char* p = text; p && *p; ++p)
        h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)))) * prime;
    return h;
}

uint32_t HashTimes33Xor(const char* text)
{
    uint32_t h = 0;
    // For "ab", h is 97 after the first byte, then 97 * 33 = 3201, XOR 98 = 3299. Null gives 0.
    for (const char* p = text; p && *p; ++p)
        h = (h * 33u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return h;
}

uint64_t HashDJB2(const std::string& text)
{
    uint64_t h = 5381;
    // Runs over the string's full length, so embedded zero bytes count, unlike in the two hashes
    // above. "a" gives 5381 * 33 + 97 = 177670.
    for (char c : text)
        h = h * 33u + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
    return h;
}

} // namespace StringHelper
