#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBasePositionableObject;
class CFont;
class CGameSystemPointers;
class CLoc;
class CMainButton;
class CPlayerProfileV1;
class CTextureManager;
struct SMapProgress;
struct SSpriteInfo;

// What a won game of the mode files pays: experience on an extreme track, else zedezo money.
uint32_t WinReward(CGameSystemPointers* pointers, const std::vector<std::string>& modeFiles, bool extreme);

// A replayed win pays 0.4 of the reward (0.2 on an extreme track), truncated, once the progress
// record holds the difficulty's medal.
uint32_t ReplayReward(uint32_t reward, const SMapProgress* progress, int32_t difficulty, bool extreme);

// "$1,234", or on an extreme track "1,234" and the experience word, grouped with the text of id 2.
std::string FormatWinReward(uint32_t reward, bool extreme, const CLoc* loc);

// How the game mode screens show a reward on a button.
struct SRewardLook
{
    std::shared_ptr<CFont> font;
    const CLoc* loc = nullptr;
    SSpriteInfo* moneyIcon = nullptr;
    CTextureManager* textures = nullptr;
};

// The reward word in gold at labelY, and the reward at amountY: green behind a money icon, or
// light blue with no icon on an extreme track.
void AddWinRewardTexts(CMainButton& button, const SRewardLook& look, uint32_t reward, bool extreme,
                       float labelY, float amountY);

// The notice of an extreme track: its title in the title font at titleY, the fee in green behind a
// money icon at 27 and the experience it pays in light blue at 41 (texts 494 to 496).
CBasePositionableObject* MakeExtremeNotice(const SRewardLook& look, const std::shared_ptr<CFont>& titleFont,
                                           float titleY);

// The collectible event's icon (its "map_reward_1_icon.json") and "x<amount>" at y. The event is
// the profile's current collectible event: without it nothing is added (asserted); without its
// icon only the count.
void AddCollectibleAmount(CMainButton& button, const SRewardLook& look, const CPlayerProfileV1& profile,
                          uint32_t amount, float y);
