#pragma once
// The start-up script each window's pages receive: the web channel client,
// the run's invoke key and window.__TAVREL_INTERNALS__.
#include <QString>
#include <QWebEngineScript>

namespace tavrel::shell {

// A fresh key from the system's cryptographic random source, as hex text.
QString make_invoke_key();

// The script text for the window labelled `label`.
QString bridge_script_source(const QString& label, const QString& invoke_key);

// Injected at document creation in the main world of the main frame.
QWebEngineScript bridge_script(const QString& label, const QString& invoke_key);

}  // namespace tavrel::shell
