#pragma once

#include <QString>

// The two system fields of a report, as the report server knows them from Windows.
namespace SystemInfo {

// The toolkit's old Windows version code for a Windows version: 48 XP, 64 Server 2003 / XP x64,
// 128 Vista, 144 Windows 7, 160 Windows 8, 176 Windows 8.1, 192 Windows 10 and everything that
// calls itself 10.0 or later (Windows 11 too); 0 for a version before XP. The build number
// decides nothing.
int windowsVersionCode(int major, int minor, int build);

// The code of the running system: the code above on Windows, 0 on any other system.
int currentWindowsVersionCode();

// The word size of the operating system, "64" or "32". On Windows a 32-bit program asks
// IsWow64Process (looked up at run time in kernel32; "32" when it is missing); elsewhere the
// kernel's architecture decides, whatever the build.
QString operatingSystemBits();

} // namespace SystemInfo
