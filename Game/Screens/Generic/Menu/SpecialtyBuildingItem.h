#pragma once

#include "Game/Objects/UI/Card.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/RGBA.h"
#include "Math/Transitions/Transitions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCompoundSprite;
class CFont;
class CSprite;
class CSpriteButton;
class CTextObject;
struct CSpecialtyInfo;
struct SSpriteInfo;

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
} // namespace PARTICLES

// What both kinds of specialty card share: the sparkle emitter and the buttons that stop the
// deck following drags while they are held.
class CSpecialtyCardBase : public CCard, public IButtonDelegate
{
public:
    static constexpr const char* SparkleSheet = "shared_sheet";
    static constexpr const char* SparkleSprite = "sparkle_shared";
    static constexpr const char* InfoName = "Info";
    static constexpr uint32_t PriceText = 339;
    static constexpr double BurstSeconds = 0.4;
    static constexpr float ButtonInset = 27.0f;

    CSpecialtyCardBase(CBasePositionableObject* cardBody, CGameSystemPointers* systems);
    ~CSpecialtyCardBase() override;

    void Draw(bool drawChildren) override;
    void PreDestroyChildren() override;
    // A press beginning on one of the card's buttons stops the deck following drags.
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    const PARTICLES::CParticleEmitter* GetEmitter() const { return m_pEmitter.get(); }
    CSpriteButton* GetInfoButton() const { return m_pInfoButton; }

protected:
    std::string Text(uint32_t number) const;
    // The price text of id 339: "$" and the amount in groups of three.
    std::string PriceLabel(uint32_t price) const;
    SSpriteInfo* Frame(const char* sheet, const std::string& sprite) const;
    CSpriteButton* MakeButton(const std::string& name, IButtonDelegate* delegate, float y);
    CSprite* AddMoneyIcon(CSpriteButton* button);
    void BuildInfoButton(const char* sprite);
    void BuildEmitter(const CRGBA& tint, uint32_t count, CBasePositionableObject* parent);
    void Burst(CBasePositionableObject* at);
    float HalfWidth() const;
    float HalfHeight() const;

    std::unique_ptr<PARTICLES::CFadeWithGrav> m_pSparkleFade;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_pEmitter;
    CSpriteButton* m_pInfoButton = nullptr; // the card's
};

// A building of the specialties screen: its picture and name, four tier pips, and either a
// "BuyFront" button with the building's price (not yet bought) or a "State" button with an
// on/off light (bought). Pips that become shown grow in one after another. Main thread only.
class CSpecialtyBuildingItem : public CSpecialtyCardBase
{
public:
    static constexpr const char* LandName = "SpecialtyLand.json";
    static constexpr const char* StateName = "State";
    static constexpr const char* BuyFrontName = "BuyFront";
    static constexpr uint32_t SwitchOnText = 282;
    static constexpr uint32_t SwitchOffText = 283;
    static constexpr size_t PipCount = 4;
    static constexpr float PipDelaySeconds = 0.35f;
    static constexpr float PipGrowSeconds = 0.25f;

    CSpecialtyBuildingItem(CBasePositionableObject* image, const std::string& name, const CSpecialtyInfo* info,
                           const std::shared_ptr<CFont>& font, CBasePositionableObject* cardBody,
                           CGameSystemPointers* systems, IButtonDelegate* delegate);
    ~CSpecialtyBuildingItem() override;

    void Process(const GameTime& time) override;
    void Refresh() override;
    void SetButtonsDisabled(bool disabled) override;
    void OnTransitionEnded(TRANS_ID transition) override;
    void PreDestroyChildren() override;
    // Grows the pending pips in, 0.35 s apart, once the card's deck is shown.
    void PlayPurchaseEffect();

    const std::string& GetName() const { return m_Name; }
    const CSpecialtyInfo* GetInfo() const { return m_pInfo; }
    bool IsLand() const { return m_Name == LandName; }
    CBasePositionableObject* GetImage() const { return m_pImage; }
    CTextObject* GetTitle() const { return m_pTitle; }
    CSprite* GetPip(size_t index) const { return m_Pips[index]; }
    CSpriteButton* GetStateButton() const { return m_pStateButton; }
    CTextObject* GetStateLabel() const { return m_pStateLabel; }
    CSprite* GetLightOn() const { return m_pLightOn; }
    CSpriteButton* GetBuyFrontButton() const { return m_pBuyFrontButton; }
    CTextObject* GetPrice() const { return m_pPrice; }
    CCompoundSprite* GetTierBar() const { return m_pTierBar; }
    size_t GetPendingPipCount() const { return m_PendingPips.size(); }
    bool IsAnimatingPips() const { return m_bAnimating; }

private:
    struct SPendingPip
    {
        CSprite* pip;
        TRANS_ID transition;
    };
    void BuildTierBar();
    void BuildStateButton(IButtonDelegate* delegate, const std::shared_ptr<CFont>& font);
    void BuildBuyFront(IButtonDelegate* delegate, const std::shared_ptr<CFont>& font);
    void ForgetPendingPips();

    std::string m_Name;
    const CSpecialtyInfo* m_pInfo;
    CBasePositionableObject* m_pImage; // the card's
    CTextObject* m_pTitle = nullptr;
    CCompoundSprite* m_pTierBar = nullptr;
    std::array<CSprite*, PipCount> m_Pips{};
    CSpriteButton* m_pStateButton = nullptr;
    CTextObject* m_pStateLabel = nullptr;
    CSprite* m_pLightOff = nullptr;
    CSprite* m_pLightOn = nullptr;
    CSpriteButton* m_pBuyFrontButton = nullptr;
    CTextObject* m_pPrice = nullptr;
    std::vector<SPendingPip> m_PendingPips;
    bool m_bAnimating = false;
};

// One tier of the chosen building: the tier's name and effect, a padlock while it is not bought,
// and a "BuyBack" button with its price, or the owned label once bought. The four tier cards are
// set up again for each building the player opens. Main thread only.
class CSpecialtyBuildingUpgradeItem : public CSpecialtyCardBase
{
public:
    static constexpr const char* BuyBackName = "BuyBack";
    static constexpr uint32_t OwnedText = 233;
    static constexpr std::array<uint32_t, 4> TierTitles{287, 288, 289, 290};

    CSpecialtyBuildingUpgradeItem(CBasePositionableObject* cardBody, CGameSystemPointers* systems,
                                  const std::shared_ptr<CFont>& titleFont, const std::shared_ptr<CFont>& descriptionFont,
                                  const std::shared_ptr<CFont>& priceFont, IButtonDelegate* delegate);
    ~CSpecialtyBuildingUpgradeItem() override;

    void Process(const GameTime& time) override;
    void Refresh() override;
    void SetButtonsDisabled(bool disabled) override;
    void PreDestroyChildren() override;
    void Setup(const std::string& building, const CSpecialtyInfo* info, int32_t tier);
    void PlayUnlockEffect();

    const std::string& GetBuildingName() const { return m_BuildingName; }
    int32_t GetTier() const { return m_Tier; }
    CTextObject* GetTitle() const { return m_pTitle; }
    CTextObject* GetDescription() const { return m_pDescription; }
    CSpriteButton* GetBuyBackButton() const { return m_pBuyBackButton; }
    CTextObject* GetPrice() const { return m_pPrice; }
    CTextObject* GetOwnedLabel() const { return m_pOwnedLabel; }
    CSprite* GetPadlock() const { return m_pPadlock; }

private:
    std::string m_BuildingName;
    const CSpecialtyInfo* m_pInfo = nullptr;
    int32_t m_Tier = 0;
    CTextObject* m_pTitle = nullptr;
    CTextObject* m_pDescription = nullptr;
    CSpriteButton* m_pBuyBackButton = nullptr;
    CTextObject* m_pPrice = nullptr;
    CTextObject* m_pOwnedLabel = nullptr;
    CSprite* m_pPadlock = nullptr;
    CCompoundSprite* m_pUnlocking = nullptr;
    CCompoundSprite* m_pFlare = nullptr;
};
