#pragma once

#include "Events/Event.h"

#include <cstdint>

// News that opens a popup; the kind says which.
class CPopupEvent : public IEvent
{
public:
    enum : int32_t
    {
        TowerUnlocked = 1,
        TowerLeveledUp = 2,
        Tip = 11,
    };

    explicit CPopupEvent(int32_t popupType) : PopupType(popupType) {}
    int32_t PopupType;
};

// A popup about one level of a tower type's upgrade path.
class CTowerLevelPopupEvent : public CPopupEvent
{
public:
    CTowerLevelPopupEvent(int32_t popupType, uint64_t towerType, int32_t path, int32_t level)
        : CPopupEvent(popupType), TowerType(towerType), Path(path), Level(level)
    {
    }
    uint64_t TowerType;
    int32_t Path;
    int32_t Level;
};

// A tower type (level 0) or its level-4 upgrades (path 0, level 3) became available.
class CTowerUnlockedEvent : public CTowerLevelPopupEvent
{
public:
    CTowerUnlockedEvent(uint64_t towerType, int32_t path, int32_t level)
        : CTowerLevelPopupEvent(TowerUnlocked, towerType, path, level)
    {
    }
};

// An upgrade level of a path reached its gateway.
class CTowerLeveledUpEvent : public CTowerLevelPopupEvent
{
public:
    CTowerLeveledUpEvent(uint64_t towerType, int32_t path, int32_t level)
        : CTowerLevelPopupEvent(TowerLeveledUp, towerType, path, level)
    {
    }
};

class CTipPopupEvent : public CPopupEvent
{
public:
    explicit CTipPopupEvent(uint32_t tip) : CPopupEvent(Tip), TipValue(tip) {}
    uint32_t TipValue;
};
