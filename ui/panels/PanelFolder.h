#pragma once
// The panels load their pictures with the Texture folder as the thread's folder and leave the
// folder as they found it. Main thread only.

namespace panels {

class CTextureFolderScope {
public:
    // Remembers the calling thread's folder and makes the Texture folder current.
    CTextureFolderScope();
    // Makes the remembered folder current again (nothing when it could not be read).
    ~CTextureFolderScope();
    CTextureFolderScope(const CTextureFolderScope&) = delete;
    CTextureFolderScope& operator=(const CTextureFolderScope&) = delete;

private:
    char m_szSaved[260] = {};
    bool m_bSaved = false;
};

}  // namespace panels
