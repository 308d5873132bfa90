/*
 * Declares the screen that shows the wheel for one difficulty and the data block that opens it.
 * The opener fills in the block and passes it on as IScreenData, as the difficulty popup does
 * through the loading screen. From there the screen is a state machine held in m_State, with
 * m_Generator, m_Pools, m_Seed, m_Map and m_Towers carrying the draw from one step to the next.
 * Input and clock reach it through the overrides, and the getters let callers look at the state,
 * the draw and the widgets.
 */
#pragma once

#include "BaseApplication/ScreenData.h"
#include "Events/Observer.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/Generic/Menu/DailyChallengeDraw.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/ShownRoot.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/Transitions/Transitions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CCompoundSpriteButton;
class CMainButton;
class CPlayerCurrencyButton;
class CScissorObject;
class CSprite;
class CSpriteButton;
class CTextObject;

// The difficulty the daily challenge screen draws for (eGameDifficulty).
struct SDailyChallengeScreenData : public IScreenData
{
    // Zero-based: the difficulty popup passes the index of the pressed button, so 0 is the easy
    // challenge and 3 the last one. An opener that leaves it unset gets 0.
    int32_t difficulty = 0;
};

// The daily challenge's wheel: a spin draws a map and four towers (cheap, camo, lead, other) from
// a seed the profile keeps for the day, so reopening the screen shows the same draw; a paid respin
// draws again; "Play" starts the challenge game on the drawn map with only those towers (and the
// road items and agents). Spins are seeded by the device clock, so draws are personal. Main thread.
class CDailyChallengeScreen : public CPuffetsBaseScreen,
                              public IButtonDelegate,
                              public CObserver<CZedezoMoneyUpdated>,
                              public IShownRoot
{
public:
    static constexpr const char* ScreenName = "DailyChallengeScreen";
    // Lengths in seconds; Idle and Ready have no length of their own here.
    static constexpr float SpinSeconds = 2.0f;
    static constexpr float RevealSeconds = 1.5f;
    static constexpr float RespinSeconds = 0.5f;

    // Unscoped with a fixed type, so a state goes into the int32_t m_State without a cast.
    // Respinning is numbered after Ready, so a test such as state >= Ready takes in a respin as
    // well.
    enum eDailyChallengeState : int32_t
    {
        Idle = 0,
        Spinning = 1,
        Revealing = 2,
        Ready = 3,
        Respinning = 4,
    };

    explicit CDailyChallengeScreen(CGameSystemPointers* pointers);
    ~CDailyChallengeScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CZedezoMoneyUpdated* event) override;
    // The root is only lent: the screen keeps ownership, and the result is null as long as no root
    // has been made.
    const CBasePositionableObject* GetShownRoot() const override { return m_pRoot.get(); }

    int32_t GetState() const { return m_State; }
    bool IsLocked() const { return m_bLocked; }
    int32_t GetSeed() const { return m_Seed; }
    uint32_t GetRespinPrice() const { return m_RespinPrice; }
    const std::string& GetMapName() const { return m_Map.mapName; }
    const CRGBA& GetMapColour() const { return m_Map.colour; }
    const std::array<uint64_t, DailyChallenge::TowerSlots>& GetTowers() const { return m_Towers; }
    const std::array<CSprite*, DailyChallenge::TowerSlots>& GetTowerIcons() const { return m_TowerIcons; }
    // The widget pointers below start null and stay so until the widgets are built, so a caller
    // that may come earlier has to check them.
    CSprite* GetThumbnail() const { return m_pThumbnail; }
    CMainButton* GetSpinButton() const { return m_pSpinButton; }
    CMainButton* GetPlayButton() const { return m_pPlayButton; }
    CTextObject* GetTitleText() const { return m_pTitleText; }
    CTextObject* GetLockedText() const { return m_pLockedText; }
    CTextObject* GetPriceText() const { return m_pPriceText; }

private:
    void BuildWidgets();
    CCompoundSprite* AddLayout(const std::string& name);
    CCompoundSpriteButton* AddLayoutButton(const std::string& name, const std::string& buttonName);
    void ShowStoredDraw();
    void PickMap();
    void PickTowers();
    void PlaceThumbnail();
    void StartSpin();
    void StartRevealShake();
    void StartThumbnailShake();
    void SendSpinAnalytics(int32_t result);
    void StartGame();
    void PressSpin();
    void PressPlay();
    void PayRespin();
    void ShowPriceBadge();
    void ShowMapTitle();
    void EnterState(int32_t state);
    void ProcessShakes();
    void ProcessState(float deltaSeconds);
    void PlaySound(const char* name) const;
    void PlayDoor(float speed);
    void GoToMainMenu();
    std::string Text(uint32_t id) const;
    bool CompletedToday() const;

    // A member and not a constant, so the price can differ from 150 while the screen lives; read
    // it through GetRespinPrice instead of repeating the number.
    uint32_t m_RespinPrice = 150;
    int32_t m_Seed = 0;
    bool m_bLocked = false;
    int32_t m_Difficulty = 0;
    int32_t m_SpinsToday = 0;
    int32_t m_State = Idle;
    float m_StateTime = 0.0f;
    bool m_bPriceShown = false;
    // Kept as a member because each number drawn moves the sequence on for the next user. Adding,
    // dropping or reordering draws would make the same stored seed give another map or other
    // towers.
    DailyChallenge::CMinStdGenerator m_Generator;
    DailyChallenge::STrackPools m_Pools;
    DailyChallenge::SMapDraw m_Map;
    std::string m_ThumbnailName;
    // The braces zero the slots; without them the ids would be indeterminate until the first draw.
    std::array<uint64_t, DailyChallenge::TowerSlots> m_Towers{};
    // Both handles start as InvalidTransition, which tells a shake that was not created from a
    // real one.
    TRANS_ID m_ScreenShake = InvalidTransition;
    TRANS_ID m_ThumbnailShake = InvalidTransition;

    // Everything hangs under the root, in drawing order; the holders keep the place of what each
    // draw replaces.
    std::unique_ptr<CBasePositionableObject> m_pRoot;
    // Of the widget pointers only m_pRoot owns its object. The raw ones delete nothing and dangle
    // as soon as their object is replaced or the root goes, so they have to be reset together with
    // it.
    CBasePositionableObject* m_pIconHolder = nullptr;
    CScissorObject* m_pThumbnailHolder = nullptr;
    CCompoundSprite* m_pSpinAnimation = nullptr;
    CCompoundSprite* m_pWheel = nullptr;
    CCompoundSpriteButton* m_pDoor = nullptr;
    CCompoundSpriteButton* m_pQuestionMark = nullptr;
    CSprite* m_pThumbnail = nullptr;
    std::array<CSprite*, DailyChallenge::TowerSlots> m_TowerIcons{};
    CSpriteButton* m_pCloseButton = nullptr;
    CMainButton* m_pSpinButton = nullptr;
    CMainButton* m_pPlayButton = nullptr;
    CPlayerCurrencyButton* m_pMoneyButton = nullptr;
    CTextObject* m_pTitleText = nullptr;
    CTextObject* m_pLockedText = nullptr;
    CSprite* m_pPriceBadge = nullptr;
    CTextObject* m_pPriceText = nullptr;
    // Members are destroyed in reverse order, so this share of the font is released before
    // m_pRoot. Texts under the root must hold their own share and not lean on this one.
    std::shared_ptr<CFont> m_pFont;
};
