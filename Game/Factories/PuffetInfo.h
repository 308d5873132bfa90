#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCompoundSprite;
class CPuffet;

// The definition of one puffet type: its numbers and a prototype carrying its sprite,
// immunities, layer, abilities and starting effects. Shared by every puffet of the type, which
// must not outlive it.
struct SPuffetInfo
{
    SPuffetInfo();
    ~SPuffetInfo();
    SPuffetInfo(const SPuffetInfo&) = delete;
    SPuffetInfo& operator=(const SPuffetInfo&) = delete;

    std::vector<std::string> ChildPuffets;
    // Set once the children have been followed and found not to lead back here.
    bool ChildrenChecked = false;
    uint32_t ApplyChildStatus = 0;
    std::string SpriteFile;
    uint32_t Type = 0;
    uint32_t RPE = 0;
    float Radius = 13.0f;
    float HitAddon = 0.0f;
    float BaseSpeed = 0.0f;
    float SpeedMultiplier = 1.0f;
    bool CanGoUnderground = true;
    bool RotateToPathDirection = false;
    std::map<int32_t, float> DamageGraphics;
    std::map<int32_t, std::unique_ptr<CCompoundSprite>> DamageSprites;
    float InitialHealth = 0.0f;
    // False when reading stopped short of the definition's end (a missing or damaged file among
    // them): its puffets would stand still or have no health, so none is made from it.
    bool ReadThrough = true;
    std::unique_ptr<CPuffet> Prototype;
};
