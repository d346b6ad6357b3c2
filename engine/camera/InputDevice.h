#pragma once
// The DirectInput keyboard and mouse of the camera. Only the mouse is ever read.
#include <kv/base/HResult.h>
#include <kv/dinput8/DInput8.h>

#include <memory>

class CInputDevice {
public:
    CInputDevice() = default;
    CInputDevice(const CInputDevice&) = delete;
    CInputDevice& operator=(const CInputDevice&) = delete;
    // Calls Release.
    virtual ~CInputDevice();

    // Creates DirectInput, then the mouse, then the keyboard, and acquires both. The first
    // failing step's result is returned and what it made is released.
    [[nodiscard]] HRESULT Create(HINSTANCE hInstance, HWND hWnd);
    // CreateDevice, SetDataFormat, SetCooperativeLevel(non-exclusive, background) and an 8-event
    // buffer; then the device is acquired. Each step's failure is returned.
    [[nodiscard]] HRESULT CreateMouse(HWND hWnd);
    [[nodiscard]] HRESULT CreateKeyboard(HWND hWnd);
    // Zeroes *pState and reads the mouse. After DIERR_INPUTLOST the mouse is acquired again for
    // as long as that keeps answering DIERR_INPUTLOST, and the last result is returned with the
    // state left zero. E_FAIL without a mouse.
    [[nodiscard]] HRESULT GetMouseState(DIMOUSESTATE* pState);
    [[nodiscard]] int IsActive() const { return m_nActive; }
    // Releases DirectInput, unacquires and releases both devices and clears the active flag.
    // Always 0.
    int Release();

private:
    struct CReleaser {
        template <class T>
        void operator()(T* p) const noexcept {
            p->Release();
        }
    };
    // Shared by CreateMouse and CreateKeyboard; m_pDevice receives the device.
    HRESULT CreateDevice(HWND hWnd, const GUID& guid, const DIDATAFORMAT& format,
                         std::unique_ptr<IDirectInputDevice8, CReleaser>& device);

public:
    int m_nActive = 1;
    std::unique_ptr<IDirectInput8, CReleaser> m_pDirectInput;
    std::unique_ptr<IDirectInputDevice8, CReleaser> m_pMouse;
    std::unique_ptr<IDirectInputDevice8, CReleaser> m_pKeyboard;
};
