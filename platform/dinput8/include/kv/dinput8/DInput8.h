#pragma once
// DirectInput 8: the system mouse and keyboard as devices over the window layer's input state.
// The mouse reports the relative motion and wheel summed since its previous read. A foreground
// device reads only while one of the layer's windows has the focus: after the focus is lost the
// next read says DIERR_INPUTLOST once, and Acquire says DIERR_OTHERAPPHASPRIO until the focus is
// back, so a re-acquire loop always ends. A background device (the level a device has until
// SetCooperativeLevel is called) is acquired and read with or without the focus; without it
// SDL sends no input, so it reads no motion and no held keys.
#include <kv/base/Win32Types.h>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
[[nodiscard]] constexpr bool operator==(const GUID& a, const GUID& b) {
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3;
}
using REFGUID = const GUID&;
using REFIID = const GUID&;

extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID IID_IDirectInput8A;
#define IID_IDirectInput8 IID_IDirectInput8A

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AA);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047E);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);

// SetCooperativeLevel flags.
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;
constexpr DWORD DISCL_NOWINKEY = 0x00000010;

// The standard data formats: only their sizes matter here (16-byte mouse, 256-byte keyboard).
struct DIOBJECTDATAFORMAT;
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
constexpr DWORD DIDF_ABSAXIS = 0x00000001;
constexpr DWORD DIDF_RELAXIS = 0x00000002;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIKeyboard;

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;             // wheel: 120 per notch, positive away from the user
    BYTE rgbButtons[4];  // 0x80 while held: left, right, middle, first extra
};
static_assert(sizeof(DIMOUSESTATE) == 16);

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
constexpr DWORD DIPH_DEVICE = 0;
// Property ids are small numbers in GUID clothing; compared by value.
inline constexpr GUID DIPROP_BUFFERSIZE{1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

class IDirectInputDevice8A {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;  // deletes the device at zero
    // c_dfDIMouse for the mouse, c_dfDIKeyboard for the keyboard; DIERR_ACQUIRED while acquired.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* lpdf) = 0;
    // Exactly one of EXCLUSIVE/NONEXCLUSIVE and one of FOREGROUND/BACKGROUND.
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwFlags) = 0;
    // DIPROP_BUFFERSIZE with a DIPROPDWORD for the device; DIERR_UNSUPPORTED otherwise.
    virtual HRESULT SetProperty(REFGUID rguidProp, const DIPROPHEADER* pdiph) = 0;
    // DI_OK; DIERR_OTHERAPPHASPRIO for a foreground device without the focus; DI_NOEFFECT when
    // already acquired.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // cbData must be the data format's size. The mouse fills a DIMOUSESTATE and starts its sums
    // again; the keyboard 256 bytes, 0x80 per held key (index = scan code, + 0x80 extended).
    virtual HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) = 0;

protected:
    virtual ~IDirectInputDevice8A() = default;
};

class IDirectInput8A {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // GUID_SysMouse or GUID_SysKeyboard; DIERR_DEVICENOTREG for anything else.
    virtual HRESULT CreateDevice(REFGUID rguid, IDirectInputDevice8A** lplpDirectInputDevice,
                                 void* pUnkOuter) = 0;

protected:
    virtual ~IDirectInput8A() = default;
};

using IDirectInput8 = IDirectInput8A;
using IDirectInputDevice8 = IDirectInputDevice8A;
using LPDIRECTINPUT8 = IDirectInput8A*;
using LPDIRECTINPUTDEVICE8 = IDirectInputDevice8A*;

// dwVersion must be 0x0800 and riidltf IID_IDirectInput8A; *ppvOut receives an IDirectInput8A.
[[nodiscard]] HRESULT DirectInput8Create(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut,
                                         void* punkOuter);
