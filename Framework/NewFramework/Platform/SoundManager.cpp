/*
 * Looks a sound up by name; the map keeps ownership.
 */
#include "Platform/SoundManager.h"

CSoundManager::s_Sound* CSoundManager::GetSound(const std::string& name) const
{
    const auto found = m_sounds.find(name);
    return found == m_sounds.end() ? nullptr : found->second.get();
}
