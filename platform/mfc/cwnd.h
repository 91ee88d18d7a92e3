// A small window-object class in the manner of MFC's CWnd, for the unit objects of the GUI runtime:
// an object that owns one system window, receives its messages through a virtual window procedure
// and is told through PostNcDestroy when its window has received its last message (or could not be
// created), so that an object that owns itself can delete itself there.
#pragma once

#include <windows.h>

class CWnd {
public:
    CWnd();
    virtual ~CWnd();

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Registers (once per distinct combination) and returns a window class whose window procedure
    // routes messages to CWnd objects.
    static const char* RegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                        HICON icon = nullptr);

    // Creates the system window and attaches it to this object. On failure PostNcDestroy has been
    // called before this returns FALSE, as for a window that has ended.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, UINT_PTR idOrMenu, void* param = nullptr);
    BOOL DestroyWindow();

    // The object behind a window created through CreateEx, or null.
    static CWnd* FromHandle(HWND window);

    HWND m_hWnd;

protected:
    // Every message of the window; the default passes it to DefWindowProc. Overrides handle what
    // they need and chain to CWnd::WindowProc (or Default) for the rest.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();
    // Called after the window's last message (WM_NCDESTROY), and when creation fails.
    virtual void PostNcDestroy();

private:
    static LRESULT CALLBACK RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Destroys a top-level window without the hide that DestroyWindow makes of a visible window. Wine
// without a window manager waits 2 s when it hides a window that has been active, for an answer that
// only a window manager gives; with its visible style cleared first, the window is destroyed at
// once. What the hide would have done on the screen is done here: what the window covered is
// repainted.
void DestroyWindowWithoutHiding(HWND window);
