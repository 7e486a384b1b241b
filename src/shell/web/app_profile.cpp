#include "web/app_profile.h"

#include <QWebEngineSettings>

#include "web/app_scheme.h"

namespace tavrel::shell {

QWebEngineProfile* make_app_profile(const QString& bundle_root, const QString& cloud_url, QObject* parent) {
    // A named profile: the default one is off the record in Qt 6.4.
    auto* profile = new QWebEngineProfile(QStringLiteral("tavrel"), parent);
    profile->installUrlSchemeHandler(APP_SCHEME, new AppSchemeHandler(bundle_root, cloud_url, profile));
    QWebEngineSettings* settings = profile->settings();
    // Pages copy to the clipboard (the engine asks for this to let them write);
    // none pastes or reads it.
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    return profile;
}

}  // namespace tavrel::shell
