/*
 * Hands the current profile, factories and look to each specialty building in the village, which
 * then refreshes itself; without a profile nothing changes.
 */
#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"

#include "Game/Objects/UI/SpecialtyBuilding.h"
#include "Game/Registry/GameSystemPointers.h"

void CMainMenuScreen_Phone::RefreshSpecialtyBuilding()
{
    if (!m_pSystemPointers || !m_pSystemPointers->m_pPlayerProfile)
        return;
    CSpecialtyBuilding::SRefresh refresh;
    refresh.profile = m_pSystemPointers->m_pPlayerProfile;
    refresh.specialties = m_pSystemPointers->m_pSpecialtyFactory;
    refresh.textures = m_pTextureManager;
    refresh.texturesToUnload = &m_TexturesToUnload;
    refresh.holiday = UsesHolidayLook();
    refresh.layoutFolder = GetLayoutFolder();
    // A building of another type casts to null and is passed over, and an empty village leaves
    // nothing to do.
    for (const std::unique_ptr<CCompoundSpriteButton>& building : m_Buildings)
        if (auto* specialty = dynamic_cast<CSpecialtyBuilding*>(building.get()))
            specialty->Refresh(refresh);
}
