/*
 * Turns the window layer's running input state into DirectInput devices. DirectInput8Create hands
 * out the object whose CreateDevice makes a mouse or keyboard device. A device needs SetDataFormat
 * before Acquire and Acquire before GetDeviceState, while its cooperative level decides whether
 * the focus counts. Mouse motion is the difference between the layer's totals and a baseline kept
 * in each device, so one device's read does not use up another's motion.
 */
#include <kv/dinput8/DInput8.h>

#include <kv/sdl/SdlBridge.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

const GUID GUID_SysMouse{0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard{0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8A{0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};

const DIDATAFORMAT c_dfDIMouse{sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIKeyboard{sizeof(DIDATAFORMAT), 16, 0, 256, 0, nullptr};

namespace {

// A difference beyond the range of LONG sticks at the limit instead of wrapping to the other sign:
// 3000000000 becomes 2147483647.
LONG Clamp(int64_t v) {
    return static_cast<LONG>(
        std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

class CDevice final : public IDirectInputDevice8A {
public:
    explicit CDevice(bool mouse) : m_bMouse(mouse) {}

    ULONG AddRef() override { return m_nRefs.fetch_add(1) + 1; }
    ULONG Release() override {
        // The count starts at 1 for the creator. n is a local copy because no member may be read
        // after the delete.
        const ULONG n = m_nRefs.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* lpdf) override {
        if (!lpdf) return DIERR_INVALIDPARAM;
        if (m_bAcquired) return DIERR_ACQUIRED;
        const DWORD want = m_bMouse ? c_dfDIMouse.dwDataSize : c_dfDIKeyboard.dwDataSize;
        // A format for the other kind of device fails here, since 16 and 256 differ.
        if (lpdf->dwSize != sizeof(DIDATAFORMAT) || lpdf->dwDataSize != want) return DIERR_INVALIDPARAM;
        m_nDataSize = want;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD dwFlags) override {
        const DWORD excl = dwFlags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        const DWORD fg = dwFlags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        // After masking, both flags of a pair (1 | 2 = 3) or neither (0) equal no single flag, so
        // either case is refused and the old level stays.
        if ((excl != DISCL_EXCLUSIVE && excl != DISCL_NONEXCLUSIVE) ||
            (fg != DISCL_FOREGROUND && fg != DISCL_BACKGROUND))
            return DIERR_INVALIDPARAM;
        m_bBackground = fg == DISCL_BACKGROUND;
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID rguidProp, const DIPROPHEADER* pdiph) override {
        if (!(rguidProp == DIPROP_BUFFERSIZE)) return DIERR_UNSUPPORTED;
        // dwSize must be checked before the cast below, as it vouches that a whole DIPROPDWORD
        // lies behind the header pointer.
        if (!pdiph || pdiph->dwSize != sizeof(DIPROPDWORD) || pdiph->dwHeaderSize != sizeof(DIPROPHEADER) ||
            pdiph->dwHow != DIPH_DEVICE || pdiph->dwObj != 0)
            return DIERR_INVALIDPARAM;
        // Buffered reads are not offered; the size is kept for its own sake only.
        m_nBufferSize = reinterpret_cast<const DIPROPDWORD*>(pdiph)->dwData;
        return DI_OK;
    }

    HRESULT Acquire() override {
        if (m_nDataSize == 0) return DIERR_INVALIDPARAM;
        // Tested before the acquired flag, so a foreground device without the focus gets this
        // error even while it is still marked acquired.
        if (!m_bBackground && !platform::input::HasFocus()) return DIERR_OTHERAPPHASPRIO;
        if (m_bAcquired) return DI_NOEFFECT;
        m_bAcquired = true;
        // Kept so that GetDeviceState can notice a focus that was lost and regained between two
        // reads.
        m_nFocusLosses = platform::input::GetFocusLossCount();
        m_last = platform::input::ReadMouseTotals();  // motion before the acquire is not ours
        return DI_OK;
    }

    HRESULT Unacquire() override {
        if (!m_bAcquired) return DI_NOEFFECT;
        m_bAcquired = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) override {
        if (!lpvData || m_nDataSize == 0 || cbData != m_nDataSize) return DIERR_INVALIDPARAM;
        if (!m_bAcquired) return DIERR_NOTACQUIRED;
        if (!m_bBackground &&
            (!platform::input::HasFocus() || platform::input::GetFocusLossCount() != m_nFocusLosses)) {
            m_bAcquired = false;  // reported once; the next read says DIERR_NOTACQUIRED
            return DIERR_INPUTLOST;
        }
        if (!m_bMouse) {
            auto* keys = static_cast<BYTE*>(lpvData);
            for (int i = 0; i < 256; ++i) keys[i] = platform::input::IsScanKeyDown(i) ? 0x80 : 0;
            return DI_OK;
        }
        // One snapshot serves both as the end of this read and the start of the next. With a
        // baseline x of 100 and a total of 108, lX is 8, and 0 next time if nothing moves.
        const platform::input::MouseTotals now = platform::input::ReadMouseTotals();
        DIMOUSESTATE state{};
        state.lX = Clamp(now.x - m_last.x);
        state.lY = Clamp(now.y - m_last.y);
        state.lZ = Clamp(now.wheel - m_last.wheel);
        for (int i = 0; i < 4; ++i) state.rgbButtons[i] = platform::input::IsMouseButtonDown(i) ? 0x80 : 0;
        m_last = now;
        std::memcpy(lpvData, &state, sizeof state);
        return DI_OK;
    }

private:
    std::atomic<ULONG> m_nRefs{1};
    const bool m_bMouse;
    // Zero until SetDataFormat succeeds; Acquire and GetDeviceState refuse to work until then.
    DWORD m_nDataSize = 0;
    DWORD m_nBufferSize = 0;
    bool m_bAcquired = false;
    bool m_bBackground = true;  // the level a device has until SetCooperativeLevel says otherwise
    // The layer's loss count at the last Acquire that took effect.
    uint32_t m_nFocusLosses = 0;
    platform::input::MouseTotals m_last{};
};

class CDirectInput final : public IDirectInput8A {
public:
    ULONG AddRef() override { return m_nRefs.fetch_add(1) + 1; }
    ULONG Release() override {
        const ULONG n = m_nRefs.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateDevice(REFGUID rguid, IDirectInputDevice8A** out, void* pUnkOuter) override {
        // The output is cleared before the other checks, so a refused call leaves null there and
        // not an old pointer.
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (pUnkOuter) return DIERR_NOINTERFACE;
        if (rguid == GUID_SysMouse)
            *out = new CDevice(true);
        else if (rguid == GUID_SysKeyboard)
            *out = new CDevice(false);
        else
            return DIERR_DEVICENOTREG;
        return DI_OK;
    }

private:
    std::atomic<ULONG> m_nRefs{1};
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut, void* punkOuter) {
    if (!ppvOut) return DIERR_INVALIDPARAM;
    *ppvOut = nullptr;
    // The version is judged before the interface id, so a call wrong in both gets the version
    // error.
    if (dwVersion < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (dwVersion > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    if (!(riidltf == IID_IDirectInput8A) || punkOuter) return DIERR_NOINTERFACE;
    *ppvOut = static_cast<IDirectInput8A*>(new CDirectInput);
    return DI_OK;
}
