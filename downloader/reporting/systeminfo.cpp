#include "systeminfo.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace SystemInfo {

int windowsVersionCode(int major, int minor, int /*build*/)
{
    if (major == 5)
        return minor >= 2 ? 0x40 : (minor == 1 ? 0x30 : 0);
    if (major == 6) {
        // Vista 6.0, 7 6.1, 8 6.2, 8.1 6.3 (and anything later in the 6 line).
        static constexpr int codes[] = {0x80, 0x90, 0xa0, 0xb0};
        return codes[qBound(0, minor, 3)];
    }
    // Windows 11 calls itself 10.0 too, and the toolkit reported it as Windows 10: the report
    // server knows no other code.
    if (major >= 10)
        return 0xc0;
    return 0;
}

int currentWindowsVersionCode()
{
#ifdef Q_OS_WIN
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    return windowsVersionCode(v.majorVersion(), v.minorVersion(), v.microVersion());
#else
    return 0;
#endif
}

QString operatingSystemBits()
{
#ifdef Q_OS_WIN
    if constexpr (sizeof(void *) == 8) {
        return QStringLiteral("64");
    } else {
        using IsWow64ProcessFn = BOOL(WINAPI *)(HANDLE, PBOOL);
        const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
            GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process"));
        BOOL wow64 = FALSE;
        if (isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64)
            return QStringLiteral("64");
        return QStringLiteral("32");
    }
#else
    // The kernel's architecture ("x86_64", "arm64", "i386" ...), not the build's.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? QStringLiteral("64")
                                                                             : QStringLiteral("32");
#endif
}

} // namespace SystemInfo
