#pragma once

#include "Support/FaultyFileIO.h"
#include "Support/GameScreenServices.h"
#include "Support/TempFolder.h"
#include "Utilities/ScreenInfo.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

// The documents of a game world in a temporary folder, through a file IO that fails its n-th
// write when asked to, over the test pack; the screen metrics are a new screen's until it goes.
struct GameScreenDocuments
{
    GameScreenDocuments(FaultyFileIO::eFault fault, int occurrence);
    ~GameScreenDocuments();

    CScreenInfo savedScreen = *CScreenInfo::GetInstance();
    TempFolder folder;
    std::unique_ptr<FaultyFileIO> io;
};

class CBaseScreen;

// Games on the test pack's TestMap with the documents in a temporary folder and a real input the
// tests feed touches into.
struct GameScreenWorld : GameScreenDocuments, GameScreenServices
{
    explicit GameScreenWorld(FaultyFileIO::eFault fault = FaultyFileIO::eFault::None, int occurrence = 0)
        : GameScreenDocuments(fault, occurrence), GameScreenServices(io.get())
    {
    }

    std::filesystem::path Document(const std::string& name) const;
    // A saved game of the type at the round, written by a game of that type.
    void SaveAtRound(int32_t gameType, int32_t round);
    // One frame as the application runs a screen: transitions, then the screen's input and
    // processing while it runs, then the input ages.
    void Step(CBaseScreen& screen, float seconds);
    // The shipped content joins the test pack, which is still read first, and the named shipped
    // sheets (their names without folder or ending) are loaded from the shipped content alone: a
    // test-pack sheet of the same name never takes a shipped one's place. False after the test
    // failure naming a sheet that could not be read.
    bool UseShippedSheets(std::initializer_list<const char*> sheets);
};
