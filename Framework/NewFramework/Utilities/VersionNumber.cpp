#include "Utilities/VersionNumber.h"

#include "Utilities/StringHelper.h"

int32_t SVersionNumber::ParseVersionText(const std::string& text)
{
    static constexpr int32_t weights[3] = {10000, 100, 1};
    int32_t number = 0;
    size_t at = 0;
    for (int part = 0; part < 3 && at <= text.size(); ++part)
    {
        int32_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000)
            value = value * 10 + (text[at++] - '0');
        number += value * weights[part];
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
