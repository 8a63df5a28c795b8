#pragma once

#include <QString>

// How HTTP mode writes its figures: speeds, sizes and remaining time, with two decimals and a
// point as decimal separator. The texts keep the status dialog's translation context, where
// the catalogues have them.
class TransferFormat {
public:
    struct Formatted {
        QString value; // two decimals, point separator
        QString unit;
    };

    static Formatted formatSpeed(double bytesPerSecond);
    static Formatted formatSize(double bytes);
    // The time bytesLeft takes at speed, in at most maxParts calendar parts ("1 godzina 2 minuty
    // 5 sekund"); "-" when no speed is known.
    static QString formatRemaining(double bytesLeft, double speed, int maxParts);
};
