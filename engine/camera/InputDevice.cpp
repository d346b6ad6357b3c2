/*
 * Sets up a DirectInput mouse and keyboard on a window and reads the mouse state. Create runs the
 * steps in order, since both devices are made from m_pDirectInput, and CreateDevice configures
 * each one before acquiring it. GetMouseState then works on the mouse that Create left behind, and
 * Release drops everything and marks the object inactive.
 */
#include "engine/camera/InputDevice.h"

#include <cstring>

namespace {
constexpr DWORD kCooperativeLevel = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;  // 10
constexpr DWORD kBufferedEvents = 8;
static_assert(sizeof(DIPROPDWORD) == 20 && sizeof(DIPROPHEADER) == 16);
}  // namespace

CInputDevice::~CInputDevice() {
    Release();
}

HRESULT CInputDevice::Create(HINSTANCE hInstance, HWND hWnd) {
    IDirectInput8* pDirectInput = nullptr;
    HRESULT hr = DirectInput8Create(hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                    reinterpret_cast<void**>(&pDirectInput), nullptr);
    m_pDirectInput.reset(pDirectInput);
    if (FAILED(hr)) {
        m_pDirectInput.reset();
        return hr;
    }
    hr = CreateMouse(hWnd);
    // Only the failed device is dropped here and below. What earlier steps made stays until
    // Release or the destructor.
    if (FAILED(hr)) {
        m_pMouse.reset();
        return hr;
    }
    hr = CreateKeyboard(hWnd);
    if (FAILED(hr)) {
        m_pKeyboard.reset();
        return hr;
    }
    // Without the focus these fail; GetMouseState acquires again later.
    (void)m_pMouse->Acquire();
    (void)m_pKeyboard->Acquire();
    return hr;
}

HRESULT CInputDevice::CreateDevice(HWND hWnd, const GUID& guid, const DIDATAFORMAT& format,
                                   std::unique_ptr<IDirectInputDevice8, CReleaser>& device) {
    if (!m_pDirectInput) return E_FAIL;
    IDirectInputDevice8* pDevice = nullptr;
    HRESULT hr = m_pDirectInput->CreateDevice(guid, &pDevice, nullptr);
    // The owner takes the device before the result is checked, so an early return leaks nothing.
    // After a later failure a partly configured device stays in the member until the caller resets
    // it.
    device.reset(pDevice);
    if (FAILED(hr)) return hr;
    // Format, cooperative level and buffer size have to be set before Acquire, as DirectInput
    // refuses to change them on an acquired device.
    if (FAILED(hr = device->SetDataFormat(&format))) return hr;
    if (FAILED(hr = device->SetCooperativeLevel(hWnd, kCooperativeLevel))) return hr;
    DIPROPDWORD dipdw{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, kBufferedEvents};
    if (FAILED(hr = device->SetProperty(DIPROP_BUFFERSIZE, &dipdw.diph))) return hr;
    (void)device->Acquire();
    return hr;
}

HRESULT CInputDevice::CreateMouse(HWND hWnd) {
    return CreateDevice(hWnd, GUID_SysMouse, c_dfDIMouse, m_pMouse);
}

HRESULT CInputDevice::CreateKeyboard(HWND hWnd) {
    return CreateDevice(hWnd, GUID_SysKeyboard, c_dfDIKeyboard, m_pKeyboard);
}

HRESULT CInputDevice::GetMouseState(DIMOUSESTATE* pState) {
    if (!m_pMouse || !pState) return E_FAIL;
    std::memset(pState, 0, sizeof *pState);
    HRESULT hr = m_pMouse->GetDeviceState(sizeof *pState, pState);
    if (FAILED(hr)) {
        // A foreground device without the focus answers DIERR_OTHERAPPHASPRIO, so this loop ends
        // after one call instead of spinning until the focus comes back.
        while (hr == DIERR_INPUTLOST) hr = m_pMouse->Acquire();
        // Also clears the state after a successful reacquire, so that call returns success with no
        // motion and no buttons.
        std::memset(pState, 0, sizeof *pState);
    }
    return hr;
}

int CInputDevice::Release() {
    m_pDirectInput.reset();
    if (m_pMouse) (void)m_pMouse->Unacquire();
    m_pMouse.reset();
    if (m_pKeyboard) (void)m_pKeyboard->Unacquire();
    m_pKeyboard.reset();
    // Create does not set the flag again. CCamera::Create makes a new object instead of reusing a
    // released one.
    m_nActive = 0;
    return 0;
}
