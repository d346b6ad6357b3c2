#pragma once
// The description of one sound, passed by value: what a list line, a map's sound entry or a
// vehicle gives the sound code.

struct SoundDesc {
    float m_fPitch = 1.0f;      // emitters without a fixed rate play at 22000 + 11000 x pitch Hz
    float m_fVolume = 1.0f;     // the emitter's own volume factor
    float m_fDistance = 10.0f;  // carried, not used by the sound code
    float m_fRadius = 300.0f;   // beyond this distance from the camera the sound is not heard
    int m_nLoop = 1;            // non-zero: emitter samples loop
    char m_szName[256] = {};    // wave path relative to the data folder ("Common\shot.wav")
    int m_nReserved = 0;
    int m_nFolder = 4;          // data folder number of the name (4 Sound, 7 Data)
};
