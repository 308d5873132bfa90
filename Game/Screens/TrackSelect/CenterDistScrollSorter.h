#pragma once

#include "Graphics/Objects/DynamicScrollerDelegate.h"

// Draws a scroller's items farthest from its centre first, so the centred item comes last, on
// top of its neighbours; of two items equally far, the later one is drawn first.
class CCenterDistScrollSorter : public CBaseScrollSorter
{
public:
    void Sort(const std::vector<CBaseScrollerItem*>& items, std::vector<int32_t>& order) override;
};
