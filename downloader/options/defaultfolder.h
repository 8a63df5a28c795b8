#pragma once

#include <QString>

namespace DefaultFolder {

// Where a folder chooser starts for the given folder: the folder itself when it exists, else
// its nearest ancestor that exists (a removed game folder leads back to its parent), else the
// user's home directory.
QString startingPoint(const QString &folder);

} // namespace DefaultFolder
