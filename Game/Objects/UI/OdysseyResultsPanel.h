#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBuildingName;
class CFont;
class CGameSystemPointers;
class COdysseyManager;
class COdysseyRewardItem;

// What a completed odyssey path paid: one reward item per agent, tower, tokens and zedezo money
// of the chosen path, revealed one after another into a row below the middle of the screen, and a
// title with the XP gained. A tap once everything is shown collects them all; the panel then
// counts as finished. With nothing to show it finishes at once. Drawn as its tree.
class COdysseyResultsPanel : public CBasePositionableObject
{
public:
    static constexpr float ItemSpacing = 120.0f;
    static constexpr const char* SparkleSheet = "congrats_rewards_popup";
    static constexpr const char* SparkleSprite = "sparkle";

    // The items start from the offset; the panel reads the chosen path of the game's odyssey.
    COdysseyResultsPanel(CGameSystemPointers* game, const std::shared_ptr<CFont>& font, float xOffset, float yOffset);
    ~COdysseyResultsPanel() override;

    // The chest has opened: the reveal begins.
    void Start();
    // The owner's input pass: a press collects what is shown.
    void ProcessTap();
    void Process(const GameTime& time) override;

    // "12,345 XP": the XP with the language's thousands separator, then the XP word.
    static std::string ExperienceText(uint32_t xp, const std::string& separator, const std::string& word);

    bool IsShown() const { return m_bShown; }
    bool IsStarted() const { return m_bStarted; }
    bool IsFinished() const { return m_bFinished; }
    int32_t GetItemCount() const { return m_ItemCount; }
    const std::vector<COdysseyRewardItem*>& GetItems() const { return m_Items; }
    CBuildingName* GetTitle() const { return m_pTitle; }

private:
    void CreateDisplay();
    void AddRewardItem(const std::string& sheet, const std::string& sprite, int32_t amount, const char* format,
                       const CRGBA& colour);
    void Reveal(const GameTime& time);

    CGameSystemPointers* m_pGame;
    COdysseyManager* m_pOdyssey = nullptr;
    std::shared_ptr<CFont> m_pFont;
    std::vector<COdysseyRewardItem*> m_Items;
    CBasePositionableObject* m_pRoot = nullptr;
    CBasePositionableObject* m_pItemContainer = nullptr;
    CBuildingName* m_pTitle = nullptr;
    int32_t m_ItemCount = 0;
    bool m_bShown = false;
    bool m_bStarted = false;
    bool m_bFinished = false;
    bool m_bCollecting = false;
    float m_XOffset;
    float m_YOffset;
};
