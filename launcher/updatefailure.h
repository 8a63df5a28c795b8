#pragma once

#include <QtGlobal>

class QNetworkReply;

// Why the launcher could not bring the client up to date or start it: the window says it
// in the user's words, so each reason is one the user can act on or report.
enum class UpdateFailure {
    None,
    NoConnection, // the server could not be reached (or not over verified TLS)
    Stalled,      // the server stopped sending before the answer was whole
    ServerError,  // the server answered with an error status
    BadReply,     // the update page is not a reply the launcher can read
    TooLarge,     // the new client is larger than any client the launcher accepts
    NoSpace,      // the disk beside the client cannot hold the new one
    Damaged,      // the download was cut short or does not match its digest
    CannotWrite,  // the new client could not take the old one's place
    CannotStart,  // the client on disk could not be started
};

// How a finished request that the request rules watched ended, in these words; None when it
// succeeded. `bytesReceived` tells a transfer cut short from one that never got going.
UpdateFailure requestFailure(const QNetworkReply *reply, qint64 bytesReceived);
