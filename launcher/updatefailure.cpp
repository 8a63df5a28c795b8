/*
 * Sorts a finished reply into a reason, trying the request rules' own verdict first.
 */
#include "updatefailure.h"

#include "requestrules.h"

#include <QNetworkReply>

UpdateFailure requestFailure(const QNetworkReply *reply, qint64 bytesReceived)
{
    switch (RequestRules::failure(reply)) {
    case RequestRules::Failure::Stalled:
        return UpdateFailure::Stalled;
    case RequestRules::Failure::TooLarge:
        return UpdateFailure::TooLarge;
    case RequestRules::Failure::ErrorStatus:
        return UpdateFailure::ServerError;
    case RequestRules::Failure::None:
        break;
    }
    // Must come before the network error: Qt reports a status such as 404 as an error too, which
    // would otherwise end as Damaged or NoConnection.
    if (RequestRules::status(reply) >= 400)
        return UpdateFailure::ServerError;
    if (reply->error() == QNetworkReply::NoError)
        return UpdateFailure::None;
    return bytesReceived > 0 ? UpdateFailure::Damaged : UpdateFailure::NoConnection;
}
