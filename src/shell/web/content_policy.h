#pragma once
// The content security policy of every page the shell serves.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavrel::shell {

// The policy text. The cloud service (an https URL, or an http one for a
// local development service) is the only remote place pages may connect to.
// Scripts come from the app alone: files, and the page's own inline scripts
// named by `script_hashes` (the sources `inline_script_hashes` gives).
QString content_security_policy(const QString& cloud_url, const QStringList& script_hashes = {});

// A 'sha256-...' source for each inline script of an HTML page, so that those
// and no script added later run. Scripts with a src attribute are skipped.
QStringList inline_script_hashes(const QByteArray& html);

// Qt 6.4 cannot set response headers from a scheme handler, so HTML pages
// carry the policy as the first element of their <head>, ahead of any script.
QByteArray with_policy_meta(const QByteArray& html, const QString& policy);

}  // namespace tavrel::shell
