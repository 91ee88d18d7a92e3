#include "cwnd.h"

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace {

// The objects of this thread's windows. A window's messages always arrive on the thread that made
// it, and every message looks its object up: a map of the thread's own answers without a call to the
// window system (a window property is a round trip to the server under Wine).
thread_local std::unordered_map<HWND, CWnd*> g_objects;

// The object whose CreateEx is running: it receives the messages sent before CreateWindowEx returns.
thread_local CWnd* g_creating = nullptr;

// The message being handled on this thread, for Default. It is kept per thread, not in the object:
// a message may end the window, and with it the object, before its handling returns.
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local CurrentMessage g_current = {};

}  // namespace

CWnd::CWnd() : m_hWnd(nullptr) {}

CWnd::~CWnd()
{
    if (m_hWnd && IsWindow(m_hWnd)) {
        HWND window = m_hWnd;
        g_objects.erase(window);
        m_hWnd = nullptr;
        ::DestroyWindow(window);
    }
}

const char* CWnd::RegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::string> registered;
    auto key = std::make_tuple(classStyle, cursor, background, icon);
    auto found = registered.find(key);
    if (found != registered.end())
        return found->second.c_str();

    char name[64];
    std::snprintf(name, sizeof name, "CWnd:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    WNDCLASSA wc = {};
    wc.style = classStyle;
    wc.lpfnWndProc = RouteMessage;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return registered.emplace(key, name).first->second.c_str();
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR idOrMenu, void* param)
{
    CWnd* previous = g_creating;
    g_creating = this;
    HWND window = className ? CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent,
                                              reinterpret_cast<HMENU>(idOrMenu), GetModuleHandleA(nullptr), param)
                            : nullptr;
    // The first message of the new window takes the object out of g_creating and attaches it.
    const bool attached = g_creating != this;
    g_creating = previous;
    if (!window) {
        // A window that received messages and was then refused (WM_NCCREATE or WM_CREATE failing) has
        // had its WM_NCDESTROY, and PostNcDestroy has run then: the object may be gone already.
        if (attached)
            return FALSE;
        // A window that never came to be ends like one that was destroyed.
        m_hWnd = nullptr;
        PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

CWnd* CWnd::FromHandle(HWND window)
{
    auto found = g_objects.find(window);
    return found != g_objects.end() ? found->second : nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefWindowProcA(m_hWnd, g_current.message, g_current.wParam, g_current.lParam);
}

void CWnd::PostNcDestroy() {}

LRESULT CALLBACK CWnd::RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = FromHandle(window);
    if (!object && g_creating) {
        object = g_creating;
        g_creating = nullptr;
        object->m_hWnd = window;
        g_objects[window] = object;
    }
    if (!object)
        return DefWindowProcA(window, message, wParam, lParam);

    const CurrentMessage outer = g_current;
    g_current = {message, wParam, lParam};
    LRESULT result = object->WindowProc(message, wParam, lParam);
    g_current = outer;
    // Any other message may have destroyed the window, and deleted the object, by now: nothing
    // touches the object after it. The window's last message is what ends the object.
    if (message == WM_NCDESTROY) {
        g_objects.erase(window);
        object->m_hWnd = nullptr;
        object->PostNcDestroy();  // may delete the object
    }
    return result;
}

void DestroyWindowWithoutHiding(HWND window)
{
    RECT covered;
    GetWindowRect(window, &covered);
    SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VISIBLE));
    DestroyWindow(window);
    RedrawWindow(nullptr, &covered, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
