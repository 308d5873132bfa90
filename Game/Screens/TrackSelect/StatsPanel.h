#pragma once

#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/RGBA.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBasePositionableObject;
class CColouredButton;
class CCompoundSprite;
class CFont;
class CSprite;
class CSpriteButton;
class CTextObject;
class IBasePointers;
struct SDifficultyCounters;

// What the statistics panel asks of the screen that owns it.
class IStatsPanelOwner
{
public:
    virtual ~IStatsPanelOwner() = default;
    // The maps and medals of a difficulty class (0-4), as the owner last counted them.
    virtual const SDifficultyCounters& GetDifficultyCounters(int32_t difficulty) const = 0;
    // Scrolls the track list to the first map of the class.
    virtual void JumpToDifficulty(int32_t difficulty) = 0;
};

// A drawer on the left edge of the track selection screen. Its tab slides it open and shut; open,
// its first page lists the five map packs with the completion of each and a button that scrolls
// the track list to the pack, and its second page counts the pack's bronze, silver and gold
// medals and its impoppable medals out of its maps, in the normal or the mastery variant.
class CStatsPanel : public IButtonDelegate
{
public:
    static constexpr int32_t Packs = 5;
    static constexpr const char* TabName = "Stats";
    static constexpr const char* LeftButtonName = "LeftButton";
    static constexpr const char* RightButtonName = "RightButton";
    static constexpr const char* PackJumpName = "PackJump";
    static constexpr float ClosedX = -185.0f;

    CStatsPanel(IBasePointers* systems, IStatsPanelOwner* owner);
    ~CStatsPanel() override;

    // Titles and counts in the first font, pack labels in the second; one colour per pack.
    void Build(const std::shared_ptr<CFont>& titleFont, const std::shared_ptr<CFont>& labelFont,
               const std::vector<CRGBA>& packColours);
    void SetCategoryPercentages(const std::array<int32_t, Packs>& percentages);
    void Refresh(bool mastery);

    void ProcessInput();
    void Process(float deltaSeconds);
    void Draw();
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    bool IsOpen() const { return m_open; }
    // Closes the drawer (the owner does on a tap elsewhere or on back).
    void Close();
    void SetPackJumpButtonsEnabled(bool enabled);
    // Left, top, right and bottom of the background on screen; all 0 before Build.
    std::array<float, 4> GetBounds() const;

    float GetSlide() const { return m_slide; }
    float GetRootX() const;
    bool IsCountsPageShown() const;
    CColouredButton* GetTab() const { return m_tab; }
    // "LeftButton" and "RightButton".
    const std::vector<CSpriteButton*>& GetPageButtons() const { return m_pageButtons; }
    CSpriteButton* GetPackJumpButton(int32_t pack) const { return m_packJumps[pack]; }
    CTextObject* GetPackLabel(int32_t pack) const { return m_labels[pack]; }
    // The impoppable count text of a pack: "<medals>/<maps>".
    CTextObject* GetImpoppableText(int32_t pack) const { return m_counts[pack][ImpoppableMedal]; }

private:
    enum eMedal : int32_t
    {
        BronzeMedal,
        SilverMedal,
        GoldMedal,
        ImpoppableMedal,
        Medals
    };

    void BuildPageButtons(const std::shared_ptr<CFont>& titleFont);
    void BuildPackRow(int32_t pack, const std::shared_ptr<CFont>& titleFont,
                      const std::shared_ptr<CFont>& labelFont, const CRGBA& colour);
    CSpriteButton* MakeArrowButton(const std::string& name, float x, float y, float scale);
    std::string GetLabelText(int32_t pack) const;
    std::string GetCountText(int32_t pack, int32_t medal) const;
    void TogglePage();
    void ResetInput();

    IBasePointers* m_systems;
    IStatsPanelOwner* m_owner;
    CBasePositionableObject* m_root = nullptr;
    CCompoundSprite* m_background = nullptr;
    CColouredButton* m_tab = nullptr;
    CBasePositionableObject* m_pageLayer = nullptr;
    CTextObject* m_completionTitle = nullptr;
    CTextObject* m_medalsTitle = nullptr;
    CBasePositionableObject* m_countsLayer = nullptr;
    std::array<CTextObject*, Packs> m_labels{};
    std::array<CSpriteButton*, Packs> m_packJumps{};
    std::array<std::array<CSprite*, Medals>, Packs> m_medalSprites{};
    std::array<std::array<CTextObject*, Medals>, Packs> m_counts{};
    std::vector<CSpriteButton*> m_pageButtons;
    std::array<int32_t, Packs> m_percentages{};
    bool m_open = false;
    float m_slide = 0.0f; // 0 closed, 1 open
    float m_pageAlpha = -1.0f;
};
