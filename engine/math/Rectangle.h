#pragma once
// A screen or texture rectangle in pixels: width = right - left, height = bottom - top. Every UI
// layout routine passes rectangles in this type. The destructor is virtual, so the record
// carries a virtual table; nothing else is.

class CRectangle {
public:
    int left = 0, top = 0, right = 0, bottom = 0;

    CRectangle() = default;
    CRectangle(int nLeft, int nTop, int nRight, int nBottom)
        : left(nLeft), top(nTop), right(nRight), bottom(nBottom) {}
    CRectangle(const CRectangle&) = default;
    CRectangle& operator=(const CRectangle&) = default;
    virtual ~CRectangle();
};
