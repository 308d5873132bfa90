#pragma once

#include "BaseApplication/App.h"

// The game's application object.
class CSkyrallyGame : public CApp
{
public:
    CSkyrallyGame();

    std::string GetGameCode() const override { return "zlt5"; }
    // The game's start-up; false when the data archive cannot be mounted.
    bool Initialise() override;

    static constexpr const char* DataArchiveName = "Assets/ZLT5.jet";

private:
    bool MountDataArchive();
};
