#pragma once

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/GameTime.h"
#include "Graphics/AssetBag.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class IScreenData;

// A node of the screen tree: a named screen or popup with child screens, a life-cycle state,
// a priority among its siblings and behaviour flags. The screen manager runs the passes.
class CBaseScreen : public IBasePointers
{
public:
    enum eScreenState : int32_t
    {
        STATE_NEW = 0,
        STATE_LOADING = 1,
        STATE_RUNNING = 2,
        STATE_KILLED = 3,
        STATE_STOPPED = 4,
        STATE_WAITING = 5,
        STATE_UNINITIALISED = 6,
    };

    enum eScreenFlags : uint32_t
    {
        FLAG_PAUSE_BENEATH = 0x02,
        FLAG_HIDE_BENEATH = 0x04,
        FLAG_HOLD_INPUT = 0x08,
        FLAG_EXCLUSIVE = 0x10,
        FLAG_NO_INPUT = 0x20,
        FLAG_NO_PROCESSING = 0x40,
        FLAG_INVISIBLE = 0x80,
    };

    enum eAddChildOptions : uint32_t
    {
        ADD_KILL_EXISTING = 0x01,
        ADD_DEFER_ORDERING = 0x02,
        ADD_NO_AUTO_START = 0x04,
        ADD_EXCLUSIVE = 0x10,
    };

    explicit CBaseScreen(const std::string& name);
    ~CBaseScreen() override;
    CBaseScreen(const CBaseScreen&) = delete;
    CBaseScreen& operator=(const CBaseScreen&) = delete;

    virtual void LoadAssets() {}
    virtual void Init(const IScreenData* data);
    virtual void Uninit();
    virtual void Start();
    virtual void Stop();
    virtual void AppEnteredBackground();
    virtual void AppEnteredForeground();
    virtual void AppBecameActive();
    virtual void BackButtonPressed();
    virtual void ScreenResized();
    // Called by the game's popups on their parent when they close.
    virtual void ChildScreenClosed(const std::string& name, bool flag) {}
    virtual void ProcessLoading(const GameTime& time);
    virtual void ProcessUnloading(const GameTime& time);
    virtual void Process(const GameTime& time) {}
    virtual void ProcessInput(const GameTime& time) {}
    virtual void Draw() {}
    virtual void PostDraw() {}
    virtual bool AreAssetsReady() const;
    virtual void SetupChildScreen(CBaseScreen* child);
    virtual void RemoveChildScreen(CBaseScreen* child);
    virtual void DumpScreenTree(int depth, std::ostream& out) const;
    // Where a touch reaches the screen's control of that name when the control is no button (an
    // item of a list), in screen points; false when the screen has none. Scripted input finds
    // buttons by their own names.
    virtual bool FindTouchTarget(const std::string& name, CVec2& point) const { return false; }

    // Attaches and initialises a child. The packet is only borrowed: Init copies what it needs.
    void AddChildScreen(CBaseScreen* child, const IScreenData* data, uint32_t options, float priority);
    void KillScreen(CBaseScreen* screen);
    void KillChildScreensExcept(CBaseScreen* keep);
    CBaseScreen* FindChildScreen(const std::string& name) const;
    CBaseScreen* GetChildScreen(const std::string& name) const { return FindChildScreen(name); }
    CBaseScreen* FindScreen(const std::string& name);
    void DestroyScreenTree();

    void SortChildScreens();
    void BroadcastToChildren(void (CBaseScreen::*operation)());
    static bool HasFlagInTree(const CBaseScreen* screen, uint32_t mask);
    // Whether this screen or one beneath it, in any state, waits for a texture or font it asked for.
    bool IsLoadingAssetsInTree() const;
    void ProcessScreenTree(const GameTime& time);
    void ProcessScreenState(const GameTime& time);
    void ProcessInputTree(const GameTime& time);
    void DrawScreenTree();
    void DeleteStoppedScreens();
    void StartUsingAsset(CAssetBag::eAssetType type, const std::string& name);

    const std::string& GetName() const { return m_name; }
    CBaseScreen* GetParent() const { return m_pParent; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    float GetPriority() const { return m_priority; }
    const std::vector<CBaseScreen*>& GetChildren() const { return m_children; }
    const std::shared_ptr<CAssetBag>& GetAssetBag() const { return m_assetBag; }

protected:
    enum class ePass
    {
        Process,
        Input,
        BackButton
    };

    bool IsScreenManager() const;
    // The walk shared by the processing, input and in-order back-button passes: the screen's own
    // step comes before its first child of positive priority (or after all children), and the
    // walk ends after any subtree that pauses (processing) or holds input (the others).
    void WalkTree(ePass pass, const GameTime& time);
    bool OwnStep(ePass pass, const GameTime& time);

    std::vector<CBaseScreen*> m_children;
    std::vector<CBaseScreen*> m_orderedChildren;
    uint32_t m_flags = 0;
    std::string m_name;
    CBaseScreen* m_pParent = nullptr;
    int32_t m_state = STATE_NEW;
    float m_priority = 0.0f;
    bool m_autoStart = false;
    std::shared_ptr<CAssetBag> m_assetBag;
};
