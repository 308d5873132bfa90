#pragma once

// The screen recorder the game offers the player. This platform has none yet: recording is
// never available, so the recording buttons stay hidden.
class CReplayKitInterface
{
public:
    bool IsAvailable() const { return false; }
};
