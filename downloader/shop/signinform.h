#pragma once

#include <QByteArray>
#include <QString>

namespace SignInForm {

// The sign-in form body: "email=" + e-mail + "&password=" + password, each value
// percent-encoded from its UTF-8 bytes (everything but letters, digits and "-._~"), so that
// "&", "=", "+", "%" and non-ASCII letters reach the server unchanged after form decoding.
QByteArray loginPostData(const QString &email, const QString &password);

} // namespace SignInForm
