#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCompoundSprite;
class CFont;
class CGameSystemPointers;
class COdysseyManager;
class COdysseyPathDisplay;
class CSprite;
class CTextObject;
class IBasePointers;

// The body of the odyssey path screen: the sea with the chosen path's strip, which the player
// drags sideways (short touches still reach the strip as taps), under a fixed overlay of the
// header, the sundials, the border with the path's reward icons, the ship icon and the chest,
// the path's title, progress, lives and the odyssey's time left; once the path is complete, the
// chest takes the focus and a note fades in. Switching paths pops the icons and cards out and in.
class COdysseyInfoPanel : public CBasePositionableObject
{
public:
    static constexpr float ItemStep = 112.0f;
    static constexpr float TapDistance = 10.0f;
    static constexpr float ScrolledBelow = -300.0f;

    // Builds the parts for the odyssey's status now; the screen places the panel at its centre.
    COdysseyInfoPanel(CGameSystemPointers* game, IBasePointers* systems, const std::shared_ptr<CFont>& fontA,
                      const std::shared_ptr<CFont>& fontB, bool animateCurrent);
    ~COdysseyInfoPanel() override;

    // A new strip for the chosen path.
    void RebuildPathDisplay();
    // Texts, current map, scroll and reward icons for the chosen path.
    void Refresh();
    void ShowPath();
    void HidePath();
    bool IsBusy() const;
    void FocusChest(bool immediate);
    bool IsChestBusy() const;
    // Once only: the note fades in, after a second when delayed.
    void ShowNote(bool delayed);
    void LockPathLayer();
    void ScrollBy(float dx);
    // The path layer's x before it is clamped, for the progress of the chosen path.
    float InitialScrollX() const;

    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time);
    void DrawOverlay();
    void ScreenSizeChanged();

    bool m_bDragEnabled = true;
    bool m_bRewardIconsHidden = false;

    bool HasScrolled() const { return m_bScrolled; }
    CBasePositionableObject* GetPathLayer() const { return m_pPathLayer; }
    COdysseyPathDisplay* GetPathDisplay() const { return m_pPathDisplay; }
    const std::vector<CBasePositionableObject*>& GetRewardGroups() const { return m_RewardGroups; }
    CTextObject* GetTitle() const { return m_pTitle; }
    CTextObject* GetStatusLine() const { return m_pStatusLine; }
    CTextObject* GetLivesText() const { return m_pLivesText; }
    CTextObject* GetTimeLeftText() const { return m_pTimeLeftText; }
    CTextObject* GetNote() const { return m_pNote; }
    // How often the time-left text (and the note that repeats it) took a new text.
    int32_t GetTimeTextLayouts() const { return m_TimeTextLayouts; }

private:
    CCompoundSprite* MakeCompound(const char* file, CBasePositionableObject* parent, float x, float y,
                                  bool loopRecursive);
    void ClearDynamicParts();
    void BuildTexts();
    CTextObject* MakeText(const std::shared_ptr<CFont>& font, float x, float y);
    void BuildRewardIcons();
    void DeleteRewardTransitions();
    void RebuildChestIcon();
    void StartIconTransitions(int32_t state, float from, float to, TRANSITION_TYPE easing);
    void UpdateTimeTexts();
    void SetTimeText(CTextObject* text, const std::string& value);
    std::string Text(uint32_t id) const;
    float TextY() const;

    CGameSystemPointers* m_pGame;
    IBasePointers* m_pSystems;
    COdysseyManager* m_pOdyssey;
    CTransitions* m_pTransitions;
    std::shared_ptr<CFont> m_pFontA;
    std::shared_ptr<CFont> m_pFontB;
    bool m_bAnimateCurrent;
    CBasePositionableObject* m_pPathLayer = nullptr;
    std::unique_ptr<CBasePositionableObject> m_pOverlay;
    CCompoundSprite* m_pSea = nullptr;
    CCompoundSprite* m_pSundial = nullptr;
    CCompoundSprite* m_pBorder = nullptr;
    CCompoundSprite* m_pChestIcon = nullptr;
    CBasePositionableObject* m_pRewardsRow = nullptr;
    COdysseyPathDisplay* m_pPathDisplay = nullptr;
    CTextObject* m_pTitle = nullptr;
    CTextObject* m_pStatusLine = nullptr;
    CTextObject* m_pSubtitle = nullptr;
    CTextObject* m_pLivesText = nullptr;
    CTextObject* m_pTimeLeftText = nullptr;
    CTextObject* m_pNote = nullptr;
    CSprite* m_pLivesIcons[2] = {};
    std::vector<CBasePositionableObject*> m_RewardGroups;
    std::vector<TRANS_ID> m_RewardTransitions;
    TRANS_ID m_ChestTransition = InvalidTransition;
    TRANS_ID m_NoteTransition = InvalidTransition;
    int32_t m_AnimationState = 0;
    bool m_bRewardsGrantedNote = false;
    int32_t m_DisplayWidth = 0;
    CVec2 m_LastTouch;
    bool m_bReleaseHandled = false;
    bool m_bScrolled = false;
    int32_t m_TimeTextLayouts = 0;
};
