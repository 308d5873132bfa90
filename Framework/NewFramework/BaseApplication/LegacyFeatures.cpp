/*
 * Implements the write to an engine switch, which is refused while the table is locked, and the
 * reset of every switch to its default, which does not consult the lock.
 */
#include "BaseApplication/LegacyFeatures.h"

#include "Utilities/Assert.h"

#include <initializer_list>

template <typename T> void LegacyFeatures::Switch<T>::Set(T value)
{
    if (!SKY_ASSERT(!LegacyFeatures::IsLocked(), "Tried to change locked legacy features"))
        return;
    m_value = value;
}

// Set is defined in this unit, so each value type needs its instantiation here to link elsewhere.
template class LegacyFeatures::Switch<bool>;
template class LegacyFeatures::Switch<int32_t>;

void LegacyFeatures::ResetAll()
{
    for (Switch<bool>* s : {&UseLegacyNetworking, &UseTransitionalNetworkQueue, &BackButtonInInputOrder,
                            &RecursiveScreenFlags, &DrawOnlyIfAncestorsVisible, &AnimationTimelineWarnings,
                            &UseLegacyTextWrapping, &FloorTextOffset, &StripAnalyticsKeyUnderscores})
        s->Reset();
    MatchmakingServerProfile.Reset();
}
