#pragma once

#include "Game/Objects/PoppingObject.h"
#include "Math/RandomNumberGenerator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CGameSystemPointers;

// A group of popping objects that pop in or out one after another, staggered in random order,
// by distance from a centre point, or in list order. The group itself never scales.
class CExplodedPoppingObject : public CPoppingObject
{
public:
    enum eOrderMode : int32_t
    {
        ORDER_RANDOM = 0,
        ORDER_DISTANCE = 1,
        ORDER_LIST = 2,
    };

    CExplodedPoppingObject(CGameSystemPointers* pointers, int32_t orderMode, int32_t state, int32_t popInType,
                           int32_t popOutType, float spread, float duration);

    void Process(const GameTime& time) override;
    void PopIn() override;
    void PopOut() override;
    void SetState(int32_t state) override;
    virtual void PopInChildren(float startDelay);
    virtual void PopOutChildren(float startDelay);

    // Joins the group in its current state. The child stays where it is in the scene tree.
    void AddChild(CPoppingObject* child);
    // Puts a new popping object in the object's place and makes the object its child. Without a
    // parent for the object the new popping object is a root, and the caller owns it.
    CPoppingObject* Wrap(CBasePositionableObject* object);

    void SetCentre(float x, float y) { Centre = CVec2(x, y); }
    // Seconds the staggering spreads over; 0 pops every member at once.
    void SetSpread(float spread) { Spread = spread; }
    const std::vector<CPoppingObject*>& GetMembers() const { return Members; }

private:
    void PopChildren(float startDelay, int32_t state);
    float StartDelay(size_t index, float startDelay, bool outerFirst) const;
    void ShuffleMembers();

    int32_t OrderMode;
    float Spread;
    CVec2 Centre{0.0f, 0.0f};
    // Not owned: the members belong to the scene tree.
    std::vector<CPoppingObject*> Members;
    // The order is cosmetic: its own seeded generator keeps play reproducible.
    MinStd ShuffleRandom{1};
};
