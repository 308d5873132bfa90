#pragma once

#include <cstdint>
#include <span>
#include <string>

class CBaseScreen;
class CGameSystemPointers;
class CScreenInfo;
class CPuffetsBaseScreen;
class IScreenData;

enum eUserInterfaceParadigm : int32_t
{
    UI_PARADIGM_PHONE = 0,
    UI_PARADIGM_TABLET = 1,
};

// "Phone", "Tablet", or "Undefined" for any other value.
const char* GetParadigmName(eUserInterfaceParadigm paradigm);
// The paradigm of the screen metrics.
eUserInterfaceParadigm CurrentParadigm();
// Phones whose usable width over the layout scale reaches the wide-layout threshold get the wide
// layouts of the in-game panels; tablets never do.
bool IsWidePhoneLayout(const CScreenInfo& screen);

// One screen the factory makes: its name and how to make it. Screens with a layout for wide
// phones name that too.
struct SScreenEntry
{
    using Maker = CPuffetsBaseScreen* (*)(CGameSystemPointers*);

    const char* Name;
    Maker Plain;
    Maker WidePhone = nullptr;
};

template <class Screen> CPuffetsBaseScreen* MakeScreen(CGameSystemPointers* pointers)
{
    return new Screen(pointers);
}

// The game's screens by name, one entry a screen.
std::span<const SScreenEntry> GetGameScreens();

// A new, not yet initialised screen for the name (matched exactly), or null with a log line. The
// wide-phone layout is chosen from the screen metrics; the paradigm only names the device in
// the log line. The caller owns the screen until it adds it to a parent.
CPuffetsBaseScreen* GetScreenForParadigm(const std::string& name, eUserInterfaceParadigm paradigm,
                                         CGameSystemPointers* pointers);
// The same over another table.
CPuffetsBaseScreen* MakeScreenFromTable(std::span<const SScreenEntry> table, const std::string& name,
                                        eUserInterfaceParadigm paradigm, CGameSystemPointers* pointers);

// Whether the table makes a screen of the name.
bool HasScreenEntry(std::span<const SScreenEntry> table, const std::string& name);

// Every opener's rule: the screen is made by the factory and added to the parent (its Init runs
// with the packet, which the opener may free afterwards); only then may the opener halt, dim or
// hide itself. A screen the factory cannot make is logged and nothing changes: false.
bool OpenChildScreen(CBaseScreen* parent, const std::string& name, CGameSystemPointers* pointers,
                     const IScreenData* data, uint32_t flags, float priority);
