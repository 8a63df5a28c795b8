#pragma once

#include <QStringList>

#include <chrono>

// Hand-over between a client that restarts itself and the instance it starts. The new
// instance is started while the old one is still closing, so instead of refusing as a
// second instance it waits (bounded) for the old one to release the instance lock. It
// knows it was started this way from a marker variable in its environment, which it
// removes at once so that nothing it starts in turn inherits it.
namespace Restart {

inline constexpr char markerVariable[] = "CORVANE_DOWNLOADER_RESTART";
// How long a restarted instance waits for the old one to let go.
inline constexpr std::chrono::seconds handOverWait{15};

// Starts the program again as a detached process: program = arguments.first(), arguments =
// the whole list, the first included. Returns whether the process started.
bool startNewInstance(const QStringList &arguments);

// The client's restart, which the application hands to its window: ends the event loop, then
// starts the program again with the arguments it was started with.
void restartApplication();

// True when this process was started by startNewInstance(); clears the marker.
bool takeMarker();

} // namespace Restart
