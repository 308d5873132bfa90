#include "Utilities/VersionNumber.h"

#include "Utilities/StringHelper.h"

#include <algorithm>

int32_t SVersionNumber::ReadPart(std::string_view text, size_t& at, int32_t limit)
{
    int32_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(value * 10 + (text[at] - '0'), limit);
    return value;
}

int32_t SVersionNumber::ParseVersionText(const std::string& text)
{
    // Each part keeps its own digits of the packed number, and major fits its byte.
    static constexpr int32_t weights[3] = {10000, 100, 1};
    static constexpr int32_t limits[3] = {255, 99, 99};
    int32_t number = 0;
    size_t at = 0;
    for (int part = 0; part < 3; ++part)
    {
        number += ReadPart(text, at, limits[part]) * weights[part];
        at = text.find('.', at);
        if (at == std::string::npos)
            break;
        ++at;
    }
    return number;
}

void SVersionNumber::SetNumber(int32_t value)
{
    number = value;
    major = static_cast<uint8_t>(value / 10000);
    minor = static_cast<uint8_t>((value - major * 10000) / 100);
    patch = static_cast<uint8_t>(value % 100);
    text = ToString();
}

std::string SVersionNumber::ToShortString() const { return StringHelper::Format("%d.%d", major, minor); }

std::string SVersionNumber::ToString() const
{
    return patch != 0 ? ToShortString() + StringHelper::Format(".%d", patch) : ToShortString();
}
