#pragma once
// The one named web profile both windows share, so IndexedDB, localStorage
// and BroadcastChannel are common to their pages and survive restarts.
#include <QWebEngineProfile>

namespace tavrel::shell {

// Serves the embedded bundle (resource prefix `bundle_root`) on the app's scheme,
// its pages allowed to reach the cloud service at `cloud_url`.
QWebEngineProfile* make_app_profile(const QString& bundle_root, const QString& cloud_url, QObject* parent);

}  // namespace tavrel::shell
