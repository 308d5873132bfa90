#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/TransitionScreen.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBaseFileIO;
class CCloudSaveSystem;
class CCompoundSprite;
class CSprite;

// The player's progress in two places side by side: the profile on this device and its copy in
// the cloud, each a wooden card with the zedezo money, tokens, rank and date of the save. The
// arrows between the cards, or a card's icon dropped on the other card, copy one over the other;
// a card's "Delete" wipes it; each is asked first. While the cloud reports error words copying is
// off, and the cloud card shows the error with a "RefreshCloud" button. A copy shows the loading
// screen, with this screen as its loader, until the cloud save system is no longer busy.
//
// Both arrows are named "Upload" and both cards' wipe buttons "Delete", as the game's screens name
// them; a script reaches them as "UploadArrow", "DownloadArrow", "DeleteLocal" and "DeleteCloud".
class CSaveDataScreen : public CPopupScreenBase, public ITransitionLoader
{
public:
    static constexpr const char* ScreenName = "SaveDataScreen";
    static constexpr const char* Sheet = "icloud_popup";
    static constexpr const char* CardLayout = "wooden_card_icloud.json";
    static constexpr const char* ArrowName = "Upload";
    static constexpr const char* DeleteName = "Delete";
    static constexpr const char* RefreshName = "RefreshCloud";
    // The fresh profile a cloud wipe hands to the cloud, written to the documents for the moment
    // of the hand-over only.
    static constexpr const char* CloudWipeFile = "CloudWipe.save";
    // Seconds an icon glides before its copy runs.
    static constexpr float CopyDelay = 0.5f;

    enum eState : int32_t
    {
        STATE_IDLE = 0,
        STATE_UPLOAD = 1,
        STATE_DOWNLOAD = 2,
        STATE_WAITING = 3,    // after a copy or wipe: the cloud save system works
        STATE_REFRESHING = 4, // after a refresh of the cloud
    };
    enum eTransfer : int32_t
    {
        TRANSFER_NONE = 0,
        TRANSFER_UPLOAD = 1,
        TRANSFER_DOWNLOAD = 2,
    };
    enum eWipe : int32_t
    {
        WIPE_LOCAL = 0,
        WIPE_CLOUD = 1,
        WIPE_NONE = 2,
    };
    static constexpr int32_t LocalCard = 0;
    static constexpr int32_t CloudCard = 1;

    // What a card shows of a save.
    struct SCardRecord
    {
        bool valid = false;
        uint64_t zedezoMoney = 0;
        uint64_t tokens = 0;
        uint64_t rank = 0;
        int64_t saveTime = 0; // UTC seconds
    };

    explicit CSaveDataScreen(CGameSystemPointers* pointers);
    ~CSaveDataScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void ProcessInput(const GameTime& time) override;
    void Process(const GameTime& time) override;
    void BackButtonPressed() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ChildScreenClosed(const std::string& name, bool hiddenOnly) override;
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    bool IsLoadFinished() override { return m_State != STATE_WAITING; }
    void StartLoading() override;

    // "2015/07/1 (09:05)": the UTC date with the month padded and the day not.
    static std::string FormatSaveTime(int64_t utcSeconds);

    int32_t GetCopyState() const { return m_State; }
    int32_t GetPendingTransfer() const { return m_PendingTransfer; }
    int32_t GetPendingWipe() const { return m_PendingWipe; }
    bool IsCloudInError() const { return m_bCloudError; }
    const SCardRecord& GetCard(int32_t card) const { return m_Cards[card]; }
    CMainButton* GetUploadArrow() const { return m_pUploadArrow; }
    CMainButton* GetDownloadArrow() const { return m_pDownloadArrow; }
    CSpriteButton* GetDeleteButton(int32_t card) const { return m_DeleteButtons[card]; }
    CSpriteButton* GetRefreshButton() const { return m_pRefreshButton; }
    CSprite* GetCardIcon(int32_t card) const { return m_Icons[card]; }
    CBasePositionableObject* GetCardContent(int32_t card) const { return m_Contents[card]; }
    // The texts the card shows, in the order they were made.
    std::vector<std::string> GetCardTexts(int32_t card) const;

private:
    CCloudSaveSystem* Cloud() const;
    // The registry's file IO, where the profile and the game saves live.
    CBaseFileIO* FileIO() const;
    // The cloud is initialised, available and its document opened or saved.
    bool IsCloudCopyUsable() const;
    bool HasCloudErrorWords() const;
    void CreateCardsAndArrows();
    CMainButton* CreateArrow(float y, bool mirrored);
    void RefreshCard(int32_t card);
    void ReadLocalCard();
    void ReadCloudCard();
    void FillCloudError(CBasePositionableObject& content);
    void FillRecord(CBasePositionableObject& content, int32_t card);
    CTextObject* AddCardText(CBasePositionableObject& content, const std::string& font, CVec2 at,
                             const std::string& text, const CRGBA& colour);
    CSpriteButton* AddIconButton(CBasePositionableObject& content, const char* name, const char* icon, CVec2 at);
    void BuildCardIcons();
    void Ask(uint32_t title, uint32_t text);
    void OpenConfirmation();
    void Confirmed();
    void StartRefresh();
    void ProcessDrag();
    void GlideHome();
    // Moves the icon half of the remaining way to the local point.
    static void GlideTowards(CSprite& icon, CVec2 target);
    void Upload();
    void Download();
    void WipeCloud();
    void WipeLocal();
    // "Game.save", "Odyssey.save" and "Puffetvasion.save" go.
    void RemoveGameSaves();
    void OpenLoadingScreen();
    void Alert(const char* textId) const;
    void PressClose();

    int32_t m_State = STATE_IDLE;
    float m_fStateTimer = 0.0f;
    int32_t m_PendingTransfer = TRANSFER_NONE;
    int32_t m_PendingWipe = WIPE_NONE;
    int32_t m_DraggedIcon = -1;
    bool m_bCloudError = false;
    uint32_t m_ConfirmTitle = 0;
    uint32_t m_ConfirmText = 0;
    std::array<SCardRecord, 2> m_Cards{};
    std::array<CCompoundSprite*, 2> m_CardLayouts{};          // children of the main layer
    std::array<CBasePositionableObject*, 2> m_Contents{};     // children of the cards
    std::array<CSprite*, 2> m_Icons{};                        // children of the foreground layer
    std::array<CVec2, 2> m_IconHomes{};
    std::array<CSpriteButton*, 2> m_DeleteButtons{};          // in the contents
    CSpriteButton* m_pRefreshButton = nullptr;                // in the cloud card's content
    CMainButton* m_pUploadArrow = nullptr;
    CMainButton* m_pDownloadArrow = nullptr;
};
