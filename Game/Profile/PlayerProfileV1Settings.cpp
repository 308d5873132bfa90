/*
 * Stores what the player has already been shown, the control scheme, the language and how often
 * each promotion appeared. The viewed lists share one helper for adding, which logs and skips an
 * empty id, while the queries only look an id up. The control scheme is stored as on or off and
 * turned into a number when it is asked for.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "Game/Profile/IdList.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Saturating.h"
#include "Utilities/Logger.h"

namespace
{
// The operation is the public method's name, so that the shared log line tells which caller passed
// the empty id.
void AddViewed(std::vector<std::string>& list, const std::string& id, const char* operation)
{
    if (id.empty())
        SKY_LOG("%s: no id", operation);
    else
        IdList::Add(list, id);
}
} // namespace

bool CPlayerProfileV1::HasViewedScreenHelp(const std::string& id) const
{
    return IdList::Contains(ViewedScreenHelp, id);
}

void CPlayerProfileV1::SetViewedScreenHelp(const std::string& id, bool add)
{
    if (add)
        AddViewed(ViewedScreenHelp, id, "SetViewedScreenHelp");
    else
        IdList::Remove(ViewedScreenHelp, id);
}

bool CPlayerProfileV1::HasViewedGenericUnlock(const std::string& id) const
{
    return IdList::Contains(ViewedGenericUnlocks, id);
}

void CPlayerProfileV1::SetViewedGenericUnlock(const std::string& id)
{
    AddViewed(ViewedGenericUnlocks, id, "SetViewedGenericUnlock");
}

bool CPlayerProfileV1::HasViewedMapUnlock(const std::string& id) const
{
    return IdList::Contains(ViewedMapUnlocks, id);
}

void CPlayerProfileV1::AddViewedMapUnlock(const std::string& id)
{
    AddViewed(ViewedMapUnlocks, id, "AddViewedMapUnlock");
}

bool CPlayerProfileV1::HasViewedTowerUnlock(const std::string& key) const
{
    return IdList::Contains(ViewedTowerUnlocks, key);
}

void CPlayerProfileV1::SetViewedTowerUnlock(const std::string& key)
{
    AddViewed(ViewedTowerUnlocks, key, "SetViewedTowerUnlock");
}

bool CPlayerProfileV1::HasViewedEventInfo(const std::string& id) const
{
    return IdList::Contains(ViewedEventInfo, id);
}

void CPlayerProfileV1::SetViewedEventInfo(const std::string& id)
{
    AddViewed(ViewedEventInfo, id, "SetViewedEventInfo");
}

int32_t CPlayerProfileV1::GetControlScheme() const
{
    // Off is 0. On is 2 while the input reports a mouse and 1 otherwise, also when there is no
    // input system, so the answer can change without a toggle.
    if (!ControlScheme)
        return 0;
    const CInput* input = m_pSystemPointers ? m_pSystemPointers->m_pInput : nullptr;
    return input && input->IsUsingMouse() ? 2 : 1;
}

int32_t CPlayerProfileV1::ToggleControlScheme()
{
    ControlScheme = !ControlScheme;
    return GetControlScheme();
}

void CPlayerProfileV1::SetLanguage(const std::string& code)
{
    // The first language ever set is not a change and sends nothing. The event has to be built
    // before the assignment below, as it reports the old code.
    if (!LanguageCode.empty() && LanguageCode != code)
    {
        SAnalyticsEvent event("Set Language");
        event.AddParameter("Previous Language", LanguageCode);
        event.AddParameter("New Language", code);
        JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
    }
    LanguageCode = code;
}

int32_t CPlayerProfileV1::GetPromotionShowCount(const std::string& key) const
{
    auto found = PromotionShowCounts.find(key);
    return found == PromotionShowCounts.end() ? 0 : found->second;
}

void CPlayerProfileV1::AddPromotionShowCount(const std::string& key, int32_t count)
{
    if (key.empty())
    {
        SKY_LOG("AddPromotionShowCount: no promotion key");
        return;
    }
    // A new key starts at 0. A negative count lowers the total but not below zero: 2 shown with a
    // count of -5 gives 0.
    int32_t& shown = PromotionShowCounts[key];
    shown = std::max(SaturatingAdd(shown, count), 0);
}
