#include "Game/Application/AppStorePage.h"

#include "Game/Screens/ScreenFactory.h"

namespace
{
constexpr const char* PhoneStorePage = "https://store.skyrally.example/skyrally";
constexpr const char* TabletStorePage = "https://store.skyrally.example/skyrally-hd";
} // namespace

std::string GetAppStoreURL()
{
    return CurrentParadigm() == UI_PARADIGM_TABLET ? TabletStorePage : PhoneStorePage;
}
