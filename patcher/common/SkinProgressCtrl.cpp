#include "patcher/common/SkinProgressCtrl.h"

#include "patcher/common/SkinControlClass.h"

#include <kv/gdi/Paint.h>
#include <kv/res/Resource.h>

#include <cstdio>

namespace {

// position x 100 / total in floating point, truncated toward zero, within 0 to 100. The quotient
// is checked before it becomes an int: an empty file (total 0) or a wrapped size would otherwise
// give an infinite, NaN or out-of-range value.
int SkinPercentOf(int64_t nPos, int64_t nTotal) {
    if (nTotal <= 0) return 0;
    const double dPercent = static_cast<double>(nPos) * 100.0 / static_cast<double>(nTotal);
    if (!(dPercent > 0.0)) return 0;
    if (dPercent >= 100.0) return 100;
    return static_cast<int>(dPercent);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkinProgressCtrl, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CSkinProgressCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID) {
    KV_ASSERT_THREAD(m_threadRole);
    return patcher::CreateSkinControl(*this, rect, pParentWnd, nID) ? TRUE : FALSE;
}

void CSkinProgressCtrl::SetRange(int nLower, int64_t nTotal) {
    KV_ASSERT_THREAD(m_threadRole);
    m_nLower = nLower;
    m_nTotal = nTotal;
    m_nPos = 0;
    m_nPercent = 0;
    m_strPercent = "0%";
}

int CSkinProgressCtrl::SetPos(int64_t nPos, int64_t nNewTotal) {
    KV_ASSERT_THREAD(m_threadRole);
    m_nPos = nPos;
    if (nNewTotal != 0) m_nTotal = nNewTotal;
    m_nPercent = SkinPercentOf(m_nPos, m_nTotal);
    char szText[16];
    std::snprintf(szText, sizeof szText, "%d%%", m_nPercent);
    m_strPercent = szText;
    return 0;
}

void CSkinProgressCtrl::SetComplete() {
    KV_ASSERT_THREAD(m_threadRole);
    m_strPercent = "100%";
}

bool CSkinProgressCtrl::SetBitmap(UINT nID) {
    KV_ASSERT_THREAD(m_threadRole);
    m_Bitmap.reset(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(nID)));
    // Also a failed load clears the flag, so the bar never draws from a bitmap that is gone.
    m_bBitmap = m_Bitmap != nullptr;
    return m_bBitmap;
}

void CSkinProgressCtrl::SetBkColor(int nRed, int nGreen, int nBlue) {
    KV_ASSERT_THREAD(m_threadRole);
    m_crBk = RGB(static_cast<BYTE>(nRed), static_cast<BYTE>(nGreen), static_cast<BYTE>(nBlue));
}

CString CSkinProgressCtrl::GetText() const {
    KV_ASSERT_THREAD(m_threadRole);
    return m_strPercent;
}

void CSkinProgressCtrl::OnPaint() {
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    patcher::MeasureSkinClientOnce(*this, m_bSizeMeasured, m_rcClient, m_nWidth, m_nHeight);

    // The back buffer, framed by the default pen around the background colour.
    const HDC back = ::CreateCompatibleDC(dc);
    const HDC picture = ::CreateCompatibleDC(dc);
    const int nSaved = ::SaveDC(back);
    const patcher::CGdiHolder<HBITMAP> buffer(::CreateCompatibleBitmap(dc, m_nWidth, m_nHeight));
    ::SelectObject(back, buffer.get());
    const patcher::CGdiHolder<HBRUSH> bkBrush(::CreateSolidBrush(m_crBk));
    ::SelectObject(back, bkBrush.get());
    ::Rectangle(back, m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);

    // The bar inside the frame, as wide as the percentage of the client width; at 100 % it stops
    // one pixel before the right edge, on the frame.
    RECT bar{m_rcClient.left + 1, m_rcClient.top + 1, m_rcClient.right - 1, m_rcClient.bottom - 1};
    bar.right = bar.left + m_nPercent * m_nWidth / 100;
    if (bar.right >= m_rcClient.right) bar.right = m_rcClient.right - 1;

    patcher::CGdiHolder<HPEN> pen;
    patcher::CGdiHolder<HBRUSH> fillBrush;
    HGDIOBJ oldPicture = nullptr;
    if (m_bBitmap) {
        oldPicture = ::SelectObject(picture, m_Bitmap.get());
        ::BitBlt(back, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, picture, 0, 0, SRCCOPY);
    } else {
        pen.reset(::CreatePen(PS_SOLID, 2, m_crBarFrame));
        fillBrush.reset(::CreateSolidBrush(m_crBarFill));
        ::SelectObject(back, pen.get());
        ::SelectObject(back, fillBrush.get());
        ::Rectangle(back, bar.left, bar.top, bar.right, bar.bottom);
    }

    ::BitBlt(dc, 0, 0, m_nWidth, m_nHeight, back, 0, 0, SRCCOPY);
    if (oldPicture) ::SelectObject(picture, oldPicture);
    ::RestoreDC(back, nSaved);
    ::DeleteDC(back);
    ::DeleteDC(picture);
    ::EndPaint(m_hWnd, &ps);
}
