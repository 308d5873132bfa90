/*
 * Defaults both here, where CPuffet is complete, as unique_ptr's deletion needs.
 */
#include "Game/Factories/PuffetInfo.h"

#include "Game/Objects/Puffets/Puffet.h"

SPuffetInfo::SPuffetInfo() = default;
SPuffetInfo::~SPuffetInfo() = default;
