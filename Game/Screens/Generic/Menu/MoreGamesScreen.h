#pragma once

#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/Generic/Menu/PromotionPopup.h"

#include <string>

class CSprite;

// A picture, a title, a text and an address to follow: another game to install, a news item of
// the village's news building or the request to update. The address opens through the system's
// browser from a "Go" button or from the picture itself ("ImageLink"); a packet that names a
// promoted game (its advert number) reports the view once and every press of the open button as
// cross-promotion attribution events.
class CMoreGamesScreen : public CPromotionPopup
{
public:
    static constexpr const char* ScreenName = "MoreGames";
    static constexpr const char* AttributionType = "more_games_screen";
    static constexpr const char* GoName = "Go";
    static constexpr const char* ImageLinkName = "ImageLink";
    static constexpr uint32_t GoText = 2989;

    explicit CMoreGamesScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    const CMoreGamesData& GetData() const { return m_Data; }
    // "Go" or "ImageLink"; null when the popup opens nothing.
    CSpriteButton* GetOpenButton() const { return m_pOpenButton; }
    // The picture shown only (not pressed); null when the picture is the open button or missing.
    CSprite* GetPicture() const { return m_pPicture; }

private:
    // Finds the sheet that holds the picture, loading its description down the size folders;
    // clears the sheet and the sprite when none does.
    void FindPictureSheet();
    void CreatePictureAndOpenButton();
    void CreateGoButton();
    CSprite* CreatePlainPicture();
    void CreateExtraImages();
    // The parent of the custom close button and the extra images.
    CBasePositionableObject* DecorationParent() const;
    void PressOpen();
    // Closes only a closable popup.
    void PressClose() override;

    CMoreGamesData m_Data;
    std::string m_URL;
    CSpriteButton* m_pOpenButton = nullptr; // child of a layer or the picture
    CSprite* m_pPicture = nullptr;          // child of the main layer
};
