#pragma once
// The image list: a small, program-wide set of images loaded by file name, each with the pixel
// size its loader declares, drawn in parts straight to the screen outside the window tree (the
// round clock's frame and digits). One instance, g_pImageList, made on first use. Main thread only.
#include <kv/base/Win32Types.h>

#include <memory>
#include <vector>

class CRectangle;
class CRenderer;
class CTextureManager;
class CVertexBuffer;

class CImageList {
public:
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // The instance (g_pImageList), made with an empty size table on the first call.
    static CImageList* GetInstance();
    // Deletes the instance with its textures and buffer (program end, and tests between cases);
    // the next GetInstance makes a new one.
    static void DestroyInstance();

    // Stores the device, makes a new texture manager and the 4-vertex quad buffer (managed pool)
    // and sets the current image to 0. Until it has run every drawing call draws nothing.
    void Initialize(CRenderer* pDevice, HWND hWnd);
    // Loads the image (relative to the calling thread's folder; a name loaded before keeps its
    // index) and records its declared size when it is new; a name loaded before keeps the size
    // given first. Nothing when the load fails or before Initialize.
    void LoadImage(const char* szName, int nWidth, int nHeight);
    // Draws the part rcSource (left, top, right, bottom read as x, y, width and height in declared
    // pixels) of the image with its top-left corner at (x, y), unscaled and opaque white; scaled;
    // or scaled and in the ARGB colour. A name that is not loaded draws nothing. Each leaves depth
    // testing off and no texture on stage 0.
    void Draw(const char* szName, float x, float y, const CRectangle& rcSource);
    void DrawScaled(const char* szName, float x, float y, const CRectangle& rcSource, float fScaleX, float fScaleY);
    void DrawTinted(const char* szName, float x, float y, const CRectangle& rcSource, float fScaleX, float fScaleY,
                    DWORD dwColor);

    // The index of the image of the last drawing call, -1 when its name was not loaded.
    [[nodiscard]] int GetCurrentImage() const { return m_nCurrentImage; }
    // The number of images whose sizes are recorded.
    [[nodiscard]] int GetImageCount() const { return static_cast<int>(m_Sizes.size()); }

private:
    struct CImageSize {
        float fWidth, fHeight;
    };

    CImageList();

    CRenderer* m_pDevice = nullptr;
    HWND m_hWnd = nullptr;  // kept, not read
    std::unique_ptr<CVertexBuffer> m_pQuad;
    std::unique_ptr<CTextureManager> m_pTextures;
    std::vector<CImageSize> m_Sizes;
    int m_nCurrentImage = 0;
};

// The one image list; null before the first GetInstance.
extern CImageList* g_pImageList;
