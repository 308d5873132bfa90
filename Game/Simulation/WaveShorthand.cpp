/*
 * Turns a list such as "10Rc@2/5; 3B/1" into wave specs. ParseWaves cuts the text at ";", trims
 * the blanks and hands the items to ParseWave, which eats one from the left through a shrinking
 * view: count, type letter, marks, start, duration. The first bad item discards the waves read
 * before it.
 */
#include "Game/Simulation/WaveShorthand.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"

#include <charconv>
#include <cmath>

namespace
{
struct SLetter
{
    char Letter;
    uint64_t Type;
};

constexpr SLetter Letters[] = {
    {'R', PuffetType::Red},     {'B', PuffetType::Blue},    {'G', PuffetType::Green},
    {'Y', PuffetType::Yellow},  {'P', PuffetType::Pink},    {'K', PuffetType::Black},
    {'W', PuffetType::White},   {'L', PuffetType::Lead},    {'Z', PuffetType::Zebra},
    {'N', PuffetType::Rainbow}, {'C', PuffetType::Ceramic}, {'V', PuffetType::VAZI},
    {'D', PuffetType::DOZ},     {'X', PuffetType::DADE},
};

// Case matters: the types are capitals, which keeps them apart from the marks c and r.
uint32_t TypeOfLetter(char letter)
{
    for (const SLetter& entry : Letters)
        if (entry.Letter == letter)
            return static_cast<uint32_t>(entry.Type);
    // 0 is no type's flag here, so ParseWave takes it as a refusal.
    return 0;
}

// A number at the front of text, consumed; false when there is none or it is not finite.
template <typename T> bool TakeNumber(std::string_view& text, T& out)
{
    // from_chars skips no blanks and reports overflow as an error, so "99999999999R/1" is refused,
    // not wrapped.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc() || end == text.data())
        return false;
    // from_chars accepts "inf", "nan" and a minus sign for floats; none of them makes a usable
    // time.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(out) || out < 0)
            return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

bool ParseWave(std::string_view text, SWaveSpec& wave)
{
    // The empty check guards the front() below; a count of 0 would make SpawnTime divide by zero.
    if (!TakeNumber(text, wave.Count) || wave.Count == 0 || text.empty())
        return false;
    wave.PuffetType = TypeOfLetter(text.front());
    text.remove_prefix(1);
    if (!wave.PuffetType)
        return false;
    // The marks may come in either order and may repeat.
    for (; !text.empty() && (text.front() == 'c' || text.front() == 'r'); text.remove_prefix(1))
        (text.front() == 'c' ? wave.Camo : wave.Regrow) = true;
    // Without "@" the start stays 0.
    if (!text.empty() && text.front() == '@')
    {
        text.remove_prefix(1);
        if (!TakeNumber(text, wave.Start))
            return false;
    }
    if (text.empty() || text.front() != '/')
        return false;
    text.remove_prefix(1);
    // Leftover text makes the wave malformed.
    return TakeNumber(text, wave.Duration) && text.empty();
}
} // namespace

float SWaveSpec::SpawnTime(uint32_t k) const
{
    // For "10R@2/5" puffet 1 spawns at 2.5 and puffet 10 at 7.
    return Start + static_cast<float>(k) * Duration / static_cast<float>(Count);
}

std::optional<std::vector<SWaveSpec>> ParseWaves(const std::string& text, std::string& error)
{
    std::vector<SWaveSpec> waves;
    size_t begin = 0;
    // "<=" lets an empty text or a trailing ";" yield an empty item, which is refused.
    while (begin <= text.size())
    {
        const size_t end = std::min(text.find(';', begin), text.size());
        std::string_view item(text.data() + begin, end - begin);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        SWaveSpec wave;
        if (!ParseWave(item, wave))
        {
            error = "bad wave \"" + std::string(item) + "\" (expected nT[c][r]@start/duration)";
            return std::nullopt;
        }
        waves.push_back(wave);
        begin = end + 1;
    }
    return waves;
}
