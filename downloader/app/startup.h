#pragma once

#include <QString>

// Returns after the given number of seconds, handling events meanwhile, so the event loop
// stays serviced while we wait.
void waitSeconds(int seconds);

// True when the program runs from inside a mounted macOS disk image: its directory
// path starts with "/Volumes/" (case-sensitive, at position 0 only).
bool startedFromDiskImage(const QString &applicationDirPath);
