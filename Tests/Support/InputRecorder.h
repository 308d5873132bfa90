#pragma once

#include "BaseApplication/Input.h"

#include <string>
#include <vector>

// An input listener that writes every call it gets as one line: "began 0 5,6" (touch number
// and position truncated to whole units), "moved 1 7,8" (slot index), "ended", "cancelled 0",
// "down 65", "up 65", "reset", "scroll 2".
class InputRecorder : public IInput
{
public:
    void TouchBegan(int32_t number, const STouchPoint& p) override { AddTouch("began", number, p); }
    void TouchMoved(int32_t slot, const STouchPoint& p) override { AddTouch("moved", slot, p); }
    void TouchEnded(int32_t number, const STouchPoint& p) override { AddTouch("ended", number, p); }
    void TouchCancelled(int32_t number) override { calls.push_back("cancelled " + std::to_string(number)); }
    void KeyDown(int32_t code) override { calls.push_back("down " + std::to_string(code)); }
    void KeyUp(int32_t code) override { calls.push_back("up " + std::to_string(code)); }
    void ResetTouches() override { calls.push_back("reset"); }
    void Scroll(float delta) override { calls.push_back("scroll " + std::to_string(int(delta))); }

    std::vector<std::string> calls;

private:
    void AddTouch(const char* what, int32_t number, const STouchPoint& p)
    {
        calls.push_back(std::string(what) + " " + std::to_string(number) + " " + std::to_string(int(p.x)) +
                        "," + std::to_string(int(p.y)));
    }
};
