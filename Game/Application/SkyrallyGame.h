#pragma once

#include "BaseApplication/App.h"

// The game's application object.
class CSkyrallyGame : public CApp
{
public:
    CSkyrallyGame();

    std::string GetGameCode() const override { return "zlt5"; }
};
