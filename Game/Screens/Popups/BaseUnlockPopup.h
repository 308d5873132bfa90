#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <string>

class CCompoundSprite;
class CDynamicScroller;
class CSpriteButton;
class CTextObject;
struct CRGBA;

// The base of the popups that announce unlocks page by page. It gives a close button, a layer for
// the pages, a pair of Prev/Next arrows and an animated step from page to page; the subclass
// supplies the title and the pages, one scroller item each, in the scroller CreatePageScroller makes.
class CBaseUnlockPopup : public CPopupScreenBase, public CDynamicScrollerDelegate
{
public:
    static constexpr float PageStepSeconds = 0.3f;
    static constexpr float ArrowOffset = 200.0f;
    static constexpr uint8_t EndArrowAlpha = 125;
    // The fonts of the arrow-paged pages' titles and texts.
    static constexpr const char* PageTitleFont = "oetztype_24_black_stroke";
    static constexpr const char* PageTextFont = "oetztype_22_black_stroke";

    CBaseUnlockPopup(const std::string& screenName, CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    // Removes every page from the scroller before the layers go.
    void Uninit() override;
    void BackButtonPressed() override;
    void ProcessInput(const GameTime& time) override;
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CDynamicScroller* GetPageScroller() const { return m_pPageScroller; }
    CSpriteButton* GetPrevButton() const { return m_pPrevButton; }
    CSpriteButton* GetNextButton() const { return m_pNextButton; }
    bool IsPaging() const { return m_bPaging; }
    int32_t GetTargetPage() const { return m_iTargetPage; }
    CBasePositionableObject* GetContentLayer() const { return m_pContentLayer; }

protected:
    // For subclasses with more than one page.
    void CreatePageArrows();
    // A screen-wide scroller in the main layer that snaps from page to page; the subclass adds
    // the pages.
    CDynamicScroller* CreatePageScroller();
    // The same, paged by the arrows only: no dragging, the pages 10 points apart.
    CDynamicScroller* CreateArrowPagedScroller();
    // A page (the popup's object tree) appended to the page scroller, drawn clipped to it.
    void AppendClippedPage(CBasePositionableObject* page);
    // A layout of the UI layout folder at the origin, its animation looping or played once; a
    // missing layout is left empty, as the texture manager leaves any missing sprite.
    CCompoundSprite* MakeUILayout(const char* file, bool looping) const;
    // Keeps the page fonts loaded.
    void UsePageFonts();
    // A page's title at (0, -80) in the colour.
    CTextObject* MakePageTitle(const std::string& text, const CRGBA& colour) const;
    // A page's text at (0, y): centred, top-aligned, wrapped at 0.8 of the screen's width.
    CTextObject* MakePageText(const std::string& text, float y) const;
    // An empty page with the looping spinning flare at its back.
    CBasePositionableObject* MakeFlaredPage() const;

private:
    CSpriteButton* MakePageArrow(const std::string& name, float x, float xScale);
    void StepToPage(int32_t target);
    void UpdatePageArrow(CSpriteButton* arrow, bool atEnd, const GameTime& time);

    CDynamicScroller* m_pPageScroller = nullptr;
    CSpriteButton* m_pPrevButton = nullptr;
    CSpriteButton* m_pNextButton = nullptr;
    bool m_bPaging = false;
    int32_t m_iTargetPage = 0;
    CBasePositionableObject* m_pContentLayer = nullptr;
    CBasePositionableObject* m_pArrowHolder = nullptr;
    TRANS_ID m_PageTransition = InvalidTransition;
};
