#include "signinform.h"

namespace SignInForm {

QByteArray loginPostData(const QString &email, const QString &password)
{
    // toPercentEncoding leaves only the unreserved characters as they are; "+" and the space
    // are encoded too, so no form decoder can read one as the other.
    return QByteArrayLiteral("email=") + email.toUtf8().toPercentEncoding()
        + QByteArrayLiteral("&password=") + password.toUtf8().toPercentEncoding();
}

} // namespace SignInForm
