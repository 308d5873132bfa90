#pragma once

#include "Graphics/Objects/BaseScrollerItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

class CDebugCircle;
class CFont;
class CSprite;
class CTextObject;
class CWeapon;
struct SSpriteInfo;

// One entry of an ability list: a group of hand-fired weapons of one weapon type, perhaps on
// several towers. Shows the icon, how many are ready when more than one is, and a red sector for
// the cooldown of the weapon nearest to ready when none is. Holds plain weapon pointers: its
// owner rebuilds it before any of them goes. Main thread only.
class CGameScreen;

class CAbilitySelectionButton : public CBaseScrollerItem
{
public:
    using tWeaponSet = std::set<CWeapon*>;
    // Tells the co-op partner which weapon slot of which tower fired.
    using tFiredCallback = std::function<void(CWeapon& weapon)>;
    static constexpr float SectorRadius = 10.0f;
    static constexpr float FullTurn = -360.0f;

    CAbilitySelectionButton(SSpriteInfo* icon, const std::shared_ptr<CFont>& font, const tWeaponSet& weapons);
    ~CAbilitySelectionButton() override;

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;

    // Fires the first ready weapon of the group and reports it; nothing when none is ready.
    void Fire(const tFiredCallback& fired);
    int32_t GetReadyCount() const { return m_ReadyCount; }
    const tWeaponSet& GetWeapons() const { return m_Weapons; }

    CTextObject* GetReadyText() const { return m_pReadyText.get(); }
    CDebugCircle* GetCooldownSector() const { return m_pSector.get(); }
    // The sector's share of a full turn, 0 to 1.
    static float CooldownFraction(const tWeaponSet& weapons);

private:
    void UpdateSector();

    std::unique_ptr<CSprite> m_pIcon;
    std::unique_ptr<CDebugCircle> m_pSector;
    std::unique_ptr<CTextObject> m_pReadyText;
    int32_t m_ReadyCount = 0;
    tWeaponSet m_Weapons;
};

// Tells the co-op partner which weapon slot of which tower fired (nothing outside co-op).
void ReportAbilityToPartner(CGameScreen& game, CWeapon& weapon);
