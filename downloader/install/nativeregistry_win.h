#pragma once

#include "installregistry.h"

// The Windows registry through the toolkit's native settings format. A 64-bit client also
// looks at the 32-bit view, where 32-bit installers write.
class NativeRegistry final : public InstallRegistry {
public:
    std::optional<QString> value(const QString &keyPath, const QString &valueName) override;
};
