#pragma once

#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/Generic/Menu/PromotionPopup.h"

#include <memory>
#include <string>

class CCompoundSprite;
class CSprite;
class CTexture;
struct SSpriteInfo;

// A promotion of another game: a framed box with the promoted game's picture, a button that opens
// its address through the system's browser ("ImageLink", or "Go" without a picture) and one that
// declines ("AdvertNo"). The view is reported at once and every press of the open button as
// cross-promotion attribution events. The picture, a texture of its own, shows from the first
// frame after its texture has finished loading.
class CPromoScreen : public CPromotionPopup
{
public:
    static constexpr const char* ScreenName = "PromoScreen";
    static constexpr const char* AttributionType = "promo_screen";
    static constexpr const char* GoName = "Go";
    static constexpr const char* ImageLinkName = "ImageLink";
    static constexpr const char* DeclineName = "AdvertNo";
    static constexpr const char* BoxLayout = "cross_promo_box.json";

    explicit CPromoScreen(CGameSystemPointers* pointers);
    ~CPromoScreen() override;

    void Init(const IScreenData* data) override;
    void ProcessInput(const GameTime& time) override;
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    const CPromoData& GetData() const { return m_Data; }
    int32_t GetTargetAppID() const { return m_TargetAppID; }
    CCompoundSprite* GetBox() const { return m_pBox; }
    CSprite* GetPicture() const { return m_pPicture; }
    CSpriteButton* GetOpenButton() const { return m_pOpenButton; }
    CSpriteButton* GetDeclineButton() const { return m_pDeclineButton; }

private:
    void CreateBox();
    void CreateGoButton();
    void CreatePictureAndButtons();
    // A wide button in the promotion's style, placed by the caller.
    CMainButton* MakeButton(const char* name, const std::string& label);
    CMainButton* CreateBoxButton(const char* name, const std::string& label, float x);
    // A sprite record covering the whole picture at its size class; null while its size is unknown.
    std::unique_ptr<SSpriteInfo> MakePictureInfo() const;
    void ShowPictureOnceLoaded();
    void PressOpen();

    CPromoData m_Data;
    std::string m_URL;
    int32_t m_TargetAppID = -1;
    CCompoundSprite* m_pBox = nullptr; // child of the main layer
    CSprite* m_pPicture = nullptr;     // child of the box
    std::unique_ptr<SSpriteInfo> m_pPictureInfo;
    CTexture* m_pPictureTexture = nullptr;
    CSpriteButton* m_pOpenButton = nullptr;
    CSpriteButton* m_pDeclineButton = nullptr;
};
