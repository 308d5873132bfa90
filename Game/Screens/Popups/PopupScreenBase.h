#pragma once

#include "Game/Objects/UI/MainButton.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/RGBA.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBuildingName;
class CColouredQuad;
class CCompoundSprite;
class CFont;
class CSprite;
class CSpriteButton;
struct SInfoBoxPopUpData;
struct SSpriteInfo;
class CTextObject;
class CToggleButton;

// The objects of a popup that grow in together. The three settings are kept for the popups
// that set them; the base never reads them.
struct SPopupAnimationGroup
{
    bool firstSetting = false;
    bool secondSetting = false;
    float valueSetting = 0.0f;
    std::vector<CBasePositionableObject*> objects; // not owned
};

// How ArrangeButtonsInRows lays a popup's buttons out.
struct SButtonRowLayout
{
    CVec2 centre;                 // of the block of rows, in the parent's parent's space
    CVec2 spacing{135.0f, 70.0f}; // between neighbours in a row, and between rows
    int32_t perRow = 3;
};

// The base of every popup: a child screen over the screen that opened it. The screen beneath is
// dimmed, the popup's objects grow in one after another from the top left, the popup stands
// still and takes input, and on closing the objects shrink away in the reverse order while the
// dimming fades; then the screen kills itself and tells its parent. Popups opened over an open
// popup neither dim again nor wait for their title, and get a back arrow for a close button.
// Every popup is the delegate of its own buttons (ButtonPressed stays pure).
class CPopupScreenBase : public CPuffetsBaseScreen, public IButtonDelegate
{
public:
    enum ePopupState : int32_t
    {
        POPUP_CLOSED = 0,
        POPUP_OPENING = 1,
        POPUP_STATIC = 2,
        POPUP_HIDING = 3,
        POPUP_CLOSING = 4,
        POPUP_HIDING_BUTTONS = 5,
        POPUP_WAITING_TO_OPEN = 6,
    };

    static constexpr float FirstPopupDimAlpha = 220.0f;
    static constexpr float FirstPopupTitleDelay = 0.5f;
    // Object j of a group of n waits Stagger × j / n before it grows for GrowTime.
    static constexpr float Stagger = 0.35f;
    static constexpr float GrowTime = 0.2f;
    static constexpr float FadeTime = 0.25f;
    // The dimming stays this long after closing began.
    static constexpr float CloseFadeDelay = 0.35f;
    // Controller buttons that close a close-on-touch popup.
    static constexpr int32_t ControllerCloseButtons[] = {265, 267};

    CPopupScreenBase(const std::string& name, CGameSystemPointers* pointers);
    ~CPopupScreenBase() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void ScreenResized() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    virtual void DrawForeground();
    // Builders that popups may change (see PopupBuilders.cpp).
    virtual CMainButton* CreateButton(const std::string& name, const std::string& sprite,
                                      const std::string& icon, const std::string& label, float x, float y);
    virtual CMainButton* CreateLockableButton(CBasePositionableObject* parent, const std::string& name,
                                              const std::string& sprite, const std::string& icon,
                                              const std::string& label, float x, float y);
    virtual CMainButton* AddLockableButton(const std::string& name, const std::string& sprite,
                                           const std::string& icon, const std::string& label, float x,
                                           float y);
    virtual CMainButton* CreateAnimatedButton(CBasePositionableObject* parent, const std::string& name,
                                              const std::string& sprite, const std::string& icon,
                                              const std::string& label, float x, float y);
    virtual CMainButton* AddAnimatedButton(const std::string& name, const std::string& sprite,
                                           const std::string& icon, const std::string& label, float x,
                                           float y);
    virtual CToggleButton* CreateToggleButton(CBasePositionableObject* parent, const std::string& name,
                                              const std::string& sprite, const std::string& icon,
                                              const std::string& mark, const std::string& label,
                                              bool inverted, float x, float y, CVec2 markPosition);
    virtual CToggleButton* AddToggleButton(const std::string& name, const std::string& sprite,
                                           const std::string& icon, const std::string& mark,
                                           const std::string& label, bool inverted, float x, float y);
    virtual void SetPopupState(int32_t state);

    // Misuse (not static) is logged and changes nothing.
    void ClosePopup();
    void HidePopup();
    // Shrinks every animated object away but keeps the popup and its dimming; the callback gets
    // 1 once they have gone.
    void HideAllButtons(std::function<void(int32_t)> callback);
    void ShowAllButtons();

    static bool IsAnyPopupOpen();
    static int32_t GetOpenPopupCount();
    // When the game moves to another full screen.
    static void ResetOpenPopupCount();

    // Builders.
    void AddButton(CBasePositionableObject* object, CBasePositionableObject* parent);
    // A null parent is the main layer. The object starts at scale 0.
    void AddObject(CBasePositionableObject* object, CBasePositionableObject* parent, bool animate,
                   int32_t group);
    // Before Start: the transitions are made there.
    void AddToAnimationGroup(CBasePositionableObject* object, int32_t group);
    void SetAnimationGroupSettings(int32_t group, bool first, bool second, float value);
    // Takes the object out of the groups and its parent; the caller owns it again.
    void RemoveObject(CBasePositionableObject* object);
    // Leaves the animation groups and the buttons without leaving its parent (which deletes it).
    void ForgetObject(CBasePositionableObject* object);
    CBuildingName* CreateTitle(const std::string& text);
    CBuildingName* CreateTitleFromLoc(uint32_t id);
    void SetTitle(const std::string& text);
    void SetTitleFromLoc(uint32_t id);
    CTextObject* CreateBodyText(const std::string& text, const CRGBA& colour);
    // A layout from "Assets/JSON/UILayout/" at (0, 30) in the main layer.
    CCompoundSprite* LoadLayout(const std::string& name);
    // The corners the two corner sprites below stand in.
    static constexpr int32_t CornerTopLeft = 0;
    static constexpr int32_t CornerTopRight = 1;
    static constexpr int32_t CornerBottomLeft = 2;
    static constexpr int32_t CornerBottomRight = 3;
    CSprite* SetBackgroundCornerSprite(const std::string& sheet, const std::string& sprite, int32_t corner,
                                       uint32_t scaleX, uint32_t scaleY, int32_t flip);
    CSprite* SetForegroundCornerSprite(const std::string& sheet, const std::string& sprite, int32_t corner,
                                       uint32_t scaleX, uint32_t scaleY, int32_t flip);
    // The close button, or the back arrow over another popup; "Close" when the name is empty.
    void CreateCloseButton(const std::string& name);
    CSpriteButton* CreateHelpButton(IButtonDelegate* delegate, const std::string& name);
    CBasePositionableObject* CreateMultiplierSticker(bool large, float x, float y);
    CTextObject* CreateAnimatedText(CBasePositionableObject* parent, const std::shared_ptr<CFont>& font,
                                    SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical,
                                    const std::string& text, const CRGBA& colour, float x, float y,
                                    float maxWidth);
    CBasePositionableObject* CreateBulletPoint(CBasePositionableObject* parent,
                                               const std::shared_ptr<CFont>& font, const std::string& text,
                                               const CRGBA& colour, float x, float y, float maxWidth);
    // A soft hole in the dimming around (x, y), size in percent of the spotlight sprite.
    void SetSpotlight(float x, float y, float size);
    void ArrangeButtonsInRows(const SButtonRowLayout& layout, CBasePositionableObject* parent);
    void ArrangeButtons();

    // A child screen that has not been killed stands over this popup.
    bool HasOpenChildScreen() const;
    // The child popup of the name that has not been killed; null when there is none.
    CPopupScreenBase* FindChildPopup(const std::string& name) const;

    // The first time the profile meets the popup (by its name) its help shows first: Init calls
    // WaitForFirstHelp, which holds the popup closed; Process calls TakeFirstHelp, true once, with
    // the visit recorded and the profile saved, when the help is to open; the help's closing then
    // opens the popup (OpenAfterFirstHelp).
    void WaitForFirstHelp();
    bool TakeFirstHelp();
    // True when the popup was waiting for its help and now opens.
    bool OpenAfterFirstHelp();
    // Opens "InfoBoxPopUp" over this popup with the help; when it cannot open, its picture is
    // deleted and a popup waiting for its first help opens. The input is reset either way.
    void OpenHelpBox(SInfoBoxPopUpData& help);
    // Where a script's tap presses the button: its centre, when it is shown.
    static bool FindButtonPoint(CBasePositionableObject* button, CVec2& point);

    int32_t GetPopupState() const { return m_iState; }
    float GetStateTime() const { return m_fStateTime; }
    float GetDimAlpha() const { return m_fDimAlpha; }
    bool AreButtonsHidden() const { return m_bButtonsHidden; }
    CBuildingName* GetTitle() const { return m_pTitle; }
    CSpriteButton* GetCloseButton() const { return m_pCloseButton; }
    CBasePositionableObject* GetMainLayer() const { return m_pMainLayer.get(); }
    CBasePositionableObject* GetForegroundLayer() const { return m_pForegroundLayer.get(); }
    CBasePositionableObject* GetBackgroundLayer() const { return m_pBackgroundLayer.get(); }
    CBasePositionableObject* GetButtonLayer() const { return m_pButtonLayer; }
    CColouredQuad* GetDimQuad(int32_t index) const { return m_pDimQuads[index].get(); }
    CSprite* GetSpotlight() const { return m_pSpotlight.get(); }
    const std::vector<SPopupAnimationGroup>& GetAnimationGroups() const { return m_AnimationGroups; }
    const std::vector<CBasePositionableObject*>& GetButtons() const { return m_Buttons; }
    int32_t GetAnimatedCount() const { return m_iAnimatedCount; }
    // The title's delay that Start chose.
    float GetTitleDelay() const { return m_fTitleDelay; }

    // a before b when a stands higher on the screen, or as high and further left.
    static bool CompareTopLeft(const CBasePositionableObject* a, const CBasePositionableObject* b);

protected:
    void SetDefaultStyle();
    // No frame for an empty name.
    SSpriteInfo* FindButtonFrame(const std::string& sheet, const std::string& sprite) const;

    int32_t m_iAnimatedCount = 0;
    bool m_bInputToLayers = false;
    bool m_bProcessLayers = false;
    bool m_bCloseOnTouch = false;
    bool m_bStartWaiting = false;
    bool m_bFirstHelpPending = false;
    float m_fCloseShrink = 1.3f;
    float m_fHideButtonsShrink = 1.3f;
    bool m_bNotifyParent = true;
    std::unique_ptr<CBasePositionableObject> m_pMainLayer;
    std::unique_ptr<CBasePositionableObject> m_pBackgroundLayer;
    std::unique_ptr<CBasePositionableObject> m_pForegroundLayer;
    CBasePositionableObject* m_pButtonLayer = nullptr; // child of the main layer
    std::array<std::unique_ptr<CColouredQuad>, 4> m_pDimQuads;
    CBuildingName* m_pTitle = nullptr; // child of the foreground layer
    std::vector<TRANS_ID> m_ObjectTransitions;
    std::vector<SPopupAnimationGroup> m_AnimationGroups;
    std::vector<CBasePositionableObject*> m_Buttons; // not owned
    int32_t m_iState = POPUP_CLOSED;
    float m_fStateTime = 0.0f;
    float m_fDimAlpha = 100.0f;
    int32_t m_iEndedCount = 0;
    float m_fFade = 0.0f;
    bool m_bDimBackground = true;
    bool m_bHasForeground = false;
    bool m_bButtonsHidden = false;
    // A popup the game's touches pass under (the hint plank) never drops them: neither on a
    // change of state, settling included, nor when it goes.
    bool m_bKeepInput = false;
    TRANS_ID m_BackgroundTransition = InvalidTransition;
    std::shared_ptr<CFont> m_pTitleFont;
    std::shared_ptr<CFont> m_pBodyFont;
    std::shared_ptr<CFont> m_pButtonFont;
    std::unique_ptr<CSprite> m_pSpotlight;
    std::array<CSprite*, 4> m_pBackgroundCorners{};
    std::array<CSprite*, 4> m_pForegroundCorners{};
    CSpriteButton* m_pCloseButton = nullptr;
    CRGBA m_TitleColour;
    CVec2 m_BodyTextPosition;
    float m_fBodyTextWidth = 0.0f;
    // Written by popups; open what it should change, so the body text ignores it.
    float m_fBodyTextSize = 0.0f;
    int32_t m_iBodyTextAlignX = SPRITE_ALIGN_CENTRE;
    int32_t m_iBodyTextAlignY = SPRITE_ALIGN_CENTRE;
    SButtonRowLayout m_ButtonRowLayout;
    SButtonStyle m_ButtonStyle;
    std::function<void(int32_t)> m_HideButtonsCallback;

private:
    // The k-th animated object, through the groups in order, follows the k-th transition.
    template <typename Step> void ForEachAnimatedObject(Step step);
    void GrowObjects();
    // True once every object has shrunk away.
    bool ShrinkObjects(float shrink);
    bool AllObjectsEnded() const;
    void ApplyFade();
    void ColourFade(float fade);
    void StartHiding(int32_t state, const char* misuseMessage);
    void ResetObjectTransitions();
    void PlaceDimQuads();
    void PlaceCornerSprite(CSprite* sprite, int32_t corner, int32_t flip) const;
    CSprite* SetCornerSprite(std::array<CSprite*, 4>& corners, std::array<int32_t, 4>& flips,
                             CBasePositionableObject* layer, const std::string& sheet,
                             const std::string& sprite, int32_t corner, uint32_t scaleX, uint32_t scaleY,
                             int32_t flip);
    CMainButton* MakeMainButton(const std::string& name, const std::string& sprite, const std::string& icon,
                                const std::string& label);
    void DestroyLayers();
    void DeleteTransitions();
    void TellParent(bool hidden);

    // The background fade and dimming strength that the dimming and the corner sprites show;
    // forgotten when a dim quad, the spotlight or a corner sprite is made.
    struct SAppliedFade
    {
        float fade = 0.0f;
        float dimAlpha = 0.0f;
        bool operator==(const SAppliedFade&) const = default;
    };
    std::optional<SAppliedFade> m_AppliedFade;
    float m_fTitleDelay = 0.0f;
    // Its closing or hiding has ended (rather than the tree taking it away).
    bool m_bClosedItself = false;
    std::array<int32_t, 4> m_BackgroundCornerFlips{};
    std::array<int32_t, 4> m_ForegroundCornerFlips{};
};
