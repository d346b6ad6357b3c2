#pragma once
// A real window for the unit tests whose procedure records every WM_UNIT_WEAPON_FIRE it is sent,
// with what the firing unit's seat weapon looked like while the message was handled.
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/services/GameMessages.h"
#include "physics/unit/PhysicUnit.h"

namespace unit_test {

struct FireSeen {
    WPARAM unit;
    LPARAM row;
    std::uint32_t nLastShotTime;  // of the local seat's weapon of that row, inside the handler
    std::uint16_t nShotsLeft;
};

class FireWindow {
public:
    FireWindow() {
        s_pSeen = &m_seen;
        WNDCLASSA wc{};
        wc.lpfnWndProc = &FireWindow::Proc;
        wc.lpszClassName = kClass;
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, kClass, "fire", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
    }
    ~FireWindow() {
        s_pSeen = nullptr;
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA(kClass, nullptr);
    }
    FireWindow(const FireWindow&) = delete;
    FireWindow& operator=(const FireWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    const std::vector<FireSeen>& Seen() const { return m_seen; }

private:
    static constexpr const char* kClass = "KvUnitFireWindow";
    static LRESULT Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        if (uMsg == WM_UNIT_WEAPON_FIRE && s_pSeen != nullptr) {
            const auto* pUnit = reinterpret_cast<const CPhysicUnit*>(wParam);
            const CPhysicBodyInfo* pBody = pUnit->GetSeatBody(-1);
            const CBodyWeaponInfo* pWeapon = pBody != nullptr ? &pBody->m_weapon[lParam & 1] : nullptr;
            s_pSeen->push_back({wParam, lParam, pWeapon != nullptr ? pWeapon->m_nLastShotTime : 0u,
                                pWeapon != nullptr ? pWeapon->m_nShotsLeft : std::uint16_t{0}});
            return 0;
        }
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    }

    inline static std::vector<FireSeen>* s_pSeen = nullptr;
    HWND m_hWnd = nullptr;
    std::vector<FireSeen> m_seen;
};

}  // namespace unit_test
