#pragma once

#include <memory>

class CColouredQuad;
class CFont;
class CTextObject;

// What a playing ad shows in a window: the screen dimmed and the seconds the ad has left. The ads
// on this machine have no video, so this stands in for one; a headless run draws none of it.
class CAdVideoOverlay
{
public:
    static constexpr const char* CountdownText = "Your reward comes in %d";

    explicit CAdVideoOverlay(const std::shared_ptr<CFont>& font);
    ~CAdVideoOverlay();
    CAdVideoOverlay(const CAdVideoOverlay&) = delete;
    CAdVideoOverlay& operator=(const CAdVideoOverlay&) = delete;

    // Shown while seconds are left, counting the whole seconds up; hidden at 0.
    void Show(float secondsLeft);
    void Draw();

    bool IsShown() const { return m_bShown; }
    const CTextObject& GetCountdown() const { return *m_pCountdown; }

private:
    // Covers the whole screen as it is now.
    void Place();

    std::unique_ptr<CColouredQuad> m_pDim;
    std::unique_ptr<CTextObject> m_pCountdown;
    bool m_bShown = false;
};
