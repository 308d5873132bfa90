#pragma once

// Base of the parameter packets a screen is opened with. The opener keeps ownership; a screen
// copies what it needs in Init.
class IScreenData
{
public:
    virtual ~IScreenData() = default;
};
