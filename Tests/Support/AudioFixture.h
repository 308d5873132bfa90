#pragma once

#include "Support/TestFileIO.h"
#include "skysound/Synth.h"

#include <gtest/gtest.h>
#include <string>

// A temporary asset root whose "Assets/Audio" folder holds sounds made for the test, and the
// null OpenAL driver so that a device opens on any machine.
class AudioFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    // A tone of the given length written to Assets/Audio/<file> (WAV or OGG by extension).
    void WriteTone(const std::string& file, uint32_t channels, uint32_t sampleRate, double seconds);
    std::string AudioFolder() const { return m_files.folder / "assets/Assets/Audio"; }
    CBaseFileIO* FileIO() { return m_files.io.get(); }

private:
    TestFileIO m_files;
};
