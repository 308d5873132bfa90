#pragma once

#include "Graphics/Objects/CompoundSpriteButton.h"

#include <map>
#include <string>

class CPlayerProfileV1;
class CSpecialtyFactory;
class CTexture;
class CTextureManager;
struct CSpecialtyInfo;
struct GameTime;

// The village's specialty plot: the for-sale sign before the player owns the plot, then the bare
// land or the first specialty building the player owns, at the frame of its level. A building's
// picture may sit in a texture loaded on demand: the building is visible exactly while that
// texture is ready, so it never shows half loaded. Main thread.
class CSpecialtyBuilding : public CCompoundSpriteButton
{
public:
    static constexpr const char* LandFile = "SpecialtyLand.json";
    static constexpr const char* ForSaleSign = "for_sale_sign_compoundsprite.json";
    static constexpr const char* BuildingFolder = "Assets/JSON/UILayout/Specialty Buildings/";
    static constexpr const char* HolidayBuildingFolder = "Assets/JSON/UILayout/Specialty Buildings/Holidays/";
    static constexpr const char* HolidaySuffix = "_christmas";
    // Each level further on shows the building's animation a tenth of a second later.
    static constexpr float SecondsPerLevel = 0.1f;

    // The textures' states are read through the texture manager.
    CSpecialtyBuilding(CInput* input, const std::string& name, SCompoundSprite* definition,
                       const std::string& specialtyFile, const CSpecialtyInfo* info, CTextureManager* textures);

    // The button's processing, then the visibility rule: the building's own texture.
    void Process(const GameTime& time) override;
    // The button's processing, then the visibility rule: without actors, the texture of the
    // building's sprite information, else its own.
    void ProcessRecursive(const GameTime& time) override;

    const std::string& GetSpecialtyFile() const { return m_SpecialtyFile; }
    const CSpecialtyInfo* GetSpecialtyInfo() const { return m_pSpecialtyInfo; }

    // What the refresh reads and where it puts what it no longer needs.
    struct SRefresh
    {
        const CPlayerProfileV1* profile = nullptr;
        CSpecialtyFactory* specialties = nullptr;
        CTextureManager* textures = nullptr;
        // The village's textures to unload once they are ready.
        std::map<std::string, CTexture*>* texturesToUnload = nullptr;
        bool holiday = false;
        // The layout folder of the for-sale sign.
        std::string layoutFolder;
    };
    // Sets the look from the profile: the for-sale sign without the plot, else the bare land or
    // the first owned building, whose texture is queued and whose earlier picture's texture is
    // released once no longer shown.
    void Refresh(const SRefresh& refresh);

private:
    std::string PictureTexture() const;
    // Visible exactly while the texture is ready; unchanged without one.
    void ShowWhenReady(const std::string& texture);
    void SetLook(const std::string& folder, const std::string& file);

    std::string m_SpecialtyFile;
    const CSpecialtyInfo* m_pSpecialtyInfo = nullptr;
    CTextureManager* m_pTextures;
};
