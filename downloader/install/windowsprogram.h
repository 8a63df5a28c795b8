#pragma once

#include <QString>

// What kind of program a file is, read from its header: a Windows program (PE) records the
// processor it was built for in the machine field that follows "PE\0\0". Wine needs to know
// it before the program starts: a 64-bit program runs in the 64-bit loader, a 32-bit one in
// the 32-bit loader, which some 64-bit kernels cannot start at all.
namespace WindowsProgram {

enum class Kind {
    NotWindows, // missing, unreadable, or not a PE program
    X86,        // i386 (machine 0x14c)
    X64,        // x86-64 (machine 0x8664)
    OtherCpu,   // a PE program for a processor Wine does not run here (ARM and the like)
};

Kind kindOf(const QString &path);

// "x86-64", "i386", and so on, for messages and logs.
QString describe(Kind kind);

} // namespace WindowsProgram
