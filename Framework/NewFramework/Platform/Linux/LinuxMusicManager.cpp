/*
 * Keeps one music stream per track name and forwards play, pause, stop and volume requests to it.
 * Init must run before LoadMusic, since the device flag it stores is read only when a track is
 * loaded. PlayMusic makes a track the current one, which SetMusicVolume and ResumeMusic then act
 * on, and Update has to be called regularly to service the streams.
 */
#include "Platform/Linux/LinuxMusicManager.h"

#include "Platform/Linux/AudioPaths.h"
#include "Platform/Linux/MusicStream.h"

namespace
{
constexpr int32_t OtherAudioQueryInterval = 60;

// Process-wide, as the system's answer is.
int32_t otherAudioCountdown = 0;
// The countdown and this answer are shared by every manager in the process.
bool otherAudioPlaying = false;
} // namespace

std::unique_ptr<CMusicManager> CreatePlatformMusicManager(CBaseFileIO* fileIO)
{
    return std::make_unique<CLinuxMusicManager>(fileIO);
}

CLinuxMusicManager::CLinuxMusicManager(CBaseFileIO* fileIO) : CMusicManager(fileIO) {}

// Defined here because the header only declares CMusicStream, and destroying the map's unique_ptrs
// needs the complete type.
CLinuxMusicManager::~CLinuxMusicManager() = default;

void CLinuxMusicManager::Init(bool audioDeviceOpened)
{
    m_audioAvailable = audioDeviceOpened;
}

void CLinuxMusicManager::Update()
{
    for (const auto& [name, track] : m_tracks)
        track->Update();
}

CMusicStream* CLinuxMusicManager::FindTrack(const std::string& name) const
{
    const auto found = m_tracks.find(name);
    return found == m_tracks.end() ? nullptr : found->second.get();
}

const CMusicStream* CLinuxMusicManager::GetTrack(const std::string& name) const
{
    return FindTrack(name);
}

void CLinuxMusicManager::LoadMusic(const std::string& name, const std::string& file)
{
    // A name already loaded keeps its first stream, even when the file differs.
    if (m_tracks.count(name))
        return;
    auto track = std::make_unique<CMusicStream>();
    // Without a device the stream is entered unopened, so later calls still find the name.
    if (m_audioAvailable)
        track->Open(GetAudioFilePath(m_fileIO, file));
    track->SetLoops(CMusicStream::LoopForever);
    m_tracks[name] = std::move(track);
}

void CLinuxMusicManager::UnloadMusic(const std::string& name)
{
    const auto found = m_tracks.find(name);
    if (found == m_tracks.end())
        return;
    // m_current points into the map without owning the stream, so it has to be cleared before the
    // erase destroys its target.
    if (m_current == found->second.get())
        m_current = nullptr;
    m_tracks.erase(found);
    m_playing = false;
}

void CLinuxMusicManager::PlayMusic(const std::string& name, bool loop)
{
    CMusicStream* track = FindTrack(name);
    if (!track)
        return;
    m_current = track;
    track->SetLoops(loop ? CMusicStream::LoopForever : 0);
    track->Play();
    m_playing = true;
}

void CLinuxMusicManager::PauseMusic(const std::string& name)
{
    if (CMusicStream* track = FindTrack(name))
        track->Pause();
}

void CLinuxMusicManager::StopMusic(const std::string& name)
{
    CMusicStream* track = FindTrack(name);
    if (!track)
        return;
    track->Stop();
    m_playing = false;
}

void CLinuxMusicManager::SetMusicVolume(float volume)
{
    // The volume goes to the current track alone; with none, the value is dropped and not kept for
    // the next one.
    if (m_current)
        m_current->SetVolume(volume);
}

bool CLinuxMusicManager::IsOtherAudioPlaying()
{
    if (otherAudioCountdown > 0)
    {
        --otherAudioCountdown;
        return otherAudioPlaying;
    }
    otherAudioPlaying = QueryOtherAudioPlaying();
    // The call that asks counts as one of the 60: it sets 59, the next 59 calls return the stored
    // answer, and the 61st asks again.
    otherAudioCountdown = OtherAudioQueryInterval - 1;
    return otherAudioPlaying;
}

void CLinuxMusicManager::ResumeMusic()
{
    if (m_current)
        m_current->Play();
}
