#pragma once

#include "Platform/SoundManager.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

// Sounds through OpenAL Soft, decoded with libsndfile. When no device opens (a machine without
// sound, or CI without a driver setting) every operation is a silent no-op.
class CLinuxSoundManager : public CSoundManager
{
public:
    explicit CLinuxSoundManager(CBaseFileIO* fileIO);
    ~CLinuxSoundManager() override;

    bool OpenDevice() override;
    void CloseDevice() override;
    s_Sound* LoadSound(const std::string& name, const std::string& file) override;
    bool UnloadSoundByName(const std::string& name) override;
    bool UnloadSound(s_Sound* sound) override;
    void PlaySound(uint32_t source) override;
    void StopSound(uint32_t source) override;
    void RewindSound(uint32_t source) override;
    bool IsSoundPlaying(uint32_t source) override;
    void SetSoundVolume(uint32_t source, float gain) override;
    void PauseAllSounds() override;
    void ResumeAllSounds() override;
    void ResumeAudio() override;
    void SuspendAudio() override;

    bool HasDevice() const { return m_context != nullptr; }

private:
    bool IsSourcePlaying(uint32_t source) const;
    void DeleteSound(const s_Sound& sound);

    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
};
