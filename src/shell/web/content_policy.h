#pragma once
// The content security policy of every page the shell serves.
#include <QByteArray>
#include <QString>

namespace tavrel::shell {

// The policy text. The cloud service (an https URL, or an http one for a
// local development service) is the only remote place pages may connect to.
QString content_security_policy(const QString& cloud_url);

// Qt 6.4 cannot set response headers from a scheme handler, so HTML pages
// carry the policy as the first element of their <head>, ahead of any script.
QByteArray with_policy_meta(const QByteArray& html, const QString& policy);

}  // namespace tavrel::shell
