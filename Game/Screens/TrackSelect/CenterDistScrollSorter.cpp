/*
 * Fills the order with item indices and sorts it by distance from the centre, larger index first
 * on a tie, so the comparison stays strict: offsets -200, 0 and 200 give 2, 0, 1.
 */
#include "Game/Screens/TrackSelect/CenterDistScrollSorter.h"

#include "Graphics/Objects/BaseScrollerItem.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void CCenterDistScrollSorter::Sort(const std::vector<CBaseScrollerItem*>& items, std::vector<int32_t>& order)
{
    order.resize(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&items](int32_t a, int32_t b)
              {
                  const float distanceA = std::fabs(items[a]->layoutOffset);
                  const float distanceB = std::fabs(items[b]->layoutOffset);
                  return distanceA != distanceB ? distanceA > distanceB : a > b;
              });
}
