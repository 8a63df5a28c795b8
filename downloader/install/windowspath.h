#pragma once

#include <QString>

// Windows paths name files without regard to case, and so do the catalogue's paths inside a
// game's download and its install directory. On a file system that tells case apart, a
// local path is found as Wine finds it: component by component, the name as written when it
// is there, else the entry of the folder that equals it without regard to case. Where
// several do, the first in plain code-point order wins, so that the result does not depend
// on the order in which the folder is read.
namespace WindowsPath {

// path (absolute, "/" separated, no "." or ".." left) with each component found as above;
// from the first component that matches nothing on, the rest stays as written.
QString resolveCase(const QString &path);

} // namespace WindowsPath
