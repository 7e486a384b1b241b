#include "web/app_profile.h"

#include <QWebEngineSettings>

#include "web/app_scheme.h"

namespace tavrel::shell {

QWebEngineProfile* make_app_profile(const QString& bundle_root, const QString& content_policy, QObject* parent) {
    // A named profile: the default one is off the record in Qt 6.4.
    auto* profile = new QWebEngineProfile(QStringLiteral("tavrel"), parent);
    profile->installUrlSchemeHandler(APP_SCHEME, new AppSchemeHandler(bundle_root, content_policy, profile));
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    return profile;
}

}  // namespace tavrel::shell
