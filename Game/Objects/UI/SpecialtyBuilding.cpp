/*
 * Shows the plot of a specialty building on the menu, as a building or as a for-sale sign. Refresh
 * reads the profile, swaps the layout and hides an owned plot; the process methods then show it
 * once its texture is ready. Textures no longer needed are not freed here but entered in the
 * caller's unload map.
 */
#include "Game/Objects/UI/SpecialtyBuilding.h"

#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/Logger.h"

CSpecialtyBuilding::CSpecialtyBuilding(CInput* input, const std::string& name, SCompoundSprite* definition,
                                       const std::string& specialtyFile, const CSpecialtyInfo* info,
                                       CTextureManager* textures)
    : CCompoundSpriteButton(input, name, definition, false, 0.0f, 0.0f), m_SpecialtyFile(specialtyFile),
      m_pSpecialtyInfo(info), m_pTextures(textures)
{
}

void CSpecialtyBuilding::Process(const GameTime& time)
{
    CCompoundSpriteButton::Process(time);
    ShowWhenReady(PictureTexture());
}

void CSpecialtyBuilding::ProcessRecursive(const GameTime& time)
{
    CCompoundSpriteButton::ProcessRecursive(time);
    const SSpriteInfo* info = GetSpriteInfo();
    // Without actors the sprite's own texture decides; with them, the name from PictureTexture
    // does.
    ShowWhenReady(GetActorCount() == 0 ? (info && info->texture ? info->texture->m_name : std::string())
                                       : PictureTexture());
}

std::string CSpecialtyBuilding::PictureTexture() const
{
    // A compound draws through its actors: without a texture of its own, its first actor's is
    // the picture's.
    return GetTexture() ? GetTexture()->m_name : GetTextureName();
}

void CSpecialtyBuilding::ShowWhenReady(const std::string& texture)
{
    // Without a name or a texture manager the visibility stays as it was.
    if (texture.empty() || !m_pTextures)
        return;
    SetVisible(m_pTextures->GetTextureState(texture) == TEXTURE_STATE_READY);
}

void CSpecialtyBuilding::SetLook(const std::string& folder, const std::string& file)
{
    SCompoundSprite* definition = m_pTextures ? m_pTextures->LoadCompound(folder, file, false) : nullptr;
    if (!definition)
    {
        SKY_LOG("The specialty plot has no layout %s%s; it keeps its look", folder, file);
        return;
    }
    SetCompound(definition, true, false);
}

void CSpecialtyBuilding::Refresh(const SRefresh& refresh)
{
    const CPlayerProfileV1& profile = *refresh.profile;
    const bool owned = profile.HasSpecialty(LandFile);
    // Stays empty without the land; with it, the name is the first building's, or the land's own
    // while nothing is built.
    std::string name;
    if (owned)
        name = profile.GetSpecialtyBuildings().empty() ? std::string(LandFile) : profile.GetSpecialtyBuildings().front();

    // The pictures' textures carry the season's suffix, as they were loaded.
    const std::string suffix = refresh.holiday ? HolidaySuffix : "";
    // Must run before the info is replaced below, as it still names the previous building. The
    // land itself and an unchanged building are not queued.
    if (m_pSpecialtyInfo && m_SpecialtyFile != LandFile && m_SpecialtyFile != name && refresh.textures &&
        refresh.texturesToUnload)
        if (CTexture* old = refresh.textures->GetTexture(m_pSpecialtyInfo->Building + suffix))
            (*refresh.texturesToUnload)[old->m_name] = old;

    m_pSpecialtyInfo = owned && refresh.specialties ? refresh.specialties->GetInfo(name) : nullptr;
    m_SpecialtyFile = name;
    if (m_pSpecialtyInfo)
    {
        const std::string folder = refresh.holiday ? HolidayBuildingFolder : BuildingFolder;
        if (m_SpecialtyFile != LandFile)
            RenderSystem::LoadTexture(m_pSpecialtyInfo->Building + suffix);
        SetLook(folder, m_pSpecialtyInfo->Building + ".json");
        // Hidden until a later process call finds the texture ready, so the building does not
        // appear without its picture.
        SetVisible(false);
    }
    else
        SetLook(refresh.layoutFolder, ForSaleSign);

    // The restart comes before the time is set, so that it cannot undo the chosen position. Level
    // 1 starts at 0 and level 3 at twice SecondsPerLevel.
    CMainMenuScreen::RestartAnimations(this, true);
    // The animation system wraps the time into the animation's length.
    if (GetAnimation())
        SetAnimationTime(static_cast<float>(profile.GetSpecialtyLevel(m_SpecialtyFile) - 1) * SecondsPerLevel);

    // The map may already hold the texture now on show, so its entry is taken out by name;
    // otherwise the caller could unload a picture in use.
    if (m_pSpecialtyInfo && m_SpecialtyFile != LandFile && refresh.textures && refresh.texturesToUnload)
        if (const CTexture* shown = refresh.textures->GetTexture(m_pSpecialtyInfo->Building + suffix))
            std::erase_if(*refresh.texturesToUnload,
                          [shown](const auto& entry) { return entry.first == shown->m_name; });
}
