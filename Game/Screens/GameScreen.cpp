#include "Game/Screens/GameScreen.h"
