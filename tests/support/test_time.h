// The limits of the tests' waits for what is bound to come. A limit is the time after which the
// awaited thing is taken as never coming: about a minute at most on this machine's own CPU, so that
// a failing test ends soon and says what it waited for. Where everything runs several times slower
// (32-bit Wine on an emulated CPU, scripts/i686-tests.sh), INSTALLER_TEST_TIME_SCALE multiplies every
// limit.
#pragma once

#include <windows.h>

#include <cstdlib>

namespace test_time {

inline DWORD Scale()
{
    static const DWORD scale = [] {
        char text[16] = {};
        const DWORD length = GetEnvironmentVariableA("INSTALLER_TEST_TIME_SCALE", text, sizeof text);
        const long value = length > 0 && length < sizeof text ? std::strtol(text, nullptr, 10) : 1;
        return static_cast<DWORD>(value >= 1 && value <= 100 ? value : 1);
    }();
    return scale;
}

inline DWORD Scaled(DWORD milliseconds)
{
    return milliseconds * Scale();
}

// The limit for what another process or the system is bound to do soon: a process starting or
// ending, a window or a dialog of it appearing, a file it writes. Such a thing takes a second or two
// here, and several under load.
constexpr DWORD kPatienceMilliseconds = 30000;

inline DWORD Patience()
{
    return Scaled(kPatienceMilliseconds);
}

}  // namespace test_time
