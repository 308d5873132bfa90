#pragma once

#include <cstdint>

// Engine behaviour switches. The game's application constructor sets the ones it needs before
// anything else runs; a change while the table is locked is refused and reported.
class LegacyFeatures
{
public:
    template <typename T> class Switch
    {
    public:
        constexpr explicit Switch(T defaultValue) : m_value(defaultValue), m_default(defaultValue) {}
        T operator()() const { return m_value; }
        void Set(T value);
        void Reset() { m_value = m_default; }

    private:
        T m_value;
        T m_default;
    };

    static inline Switch<bool> UseLegacyNetworking{false};
    static inline Switch<bool> UseTransitionalNetworkQueue{false};
    static inline Switch<bool> BackButtonInInputOrder{false};
    static inline Switch<bool> RecursiveScreenFlags{true};
    static inline Switch<bool> DrawOnlyIfAncestorsVisible{false};
    static inline Switch<bool> AnimationTimelineWarnings{true};
    static inline Switch<bool> UseLegacyTextWrapping{false};
    static inline Switch<bool> FloorTextOffset{false};
    // Which set of legacy game-server endpoints the networking uses.
    static inline Switch<int32_t> MatchmakingServerProfile{0};
    static inline Switch<bool> StripAnalyticsKeyUnderscores{false};

    static void SetLocked(bool locked) { s_locked = locked; }
    static bool IsLocked() { return s_locked; }
    // Every switch back to its engine default (tests).
    static void ResetAll();

private:
    static inline bool s_locked = false;
};
