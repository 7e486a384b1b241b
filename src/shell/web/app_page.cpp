#include "web/app_page.h"

#include <QDesktopServices>

#include "web/app_scheme.h"

namespace tavrel::shell {
namespace {

// Catches the navigation of a window.open() or target="_blank" link and hands
// it to the system browser; the page itself never shows anything.
class ExternalLinkPage : public QWebEnginePage {
public:
    explicit ExternalLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (opens_in_system_browser(url)) QDesktopServices::openUrl(url);
        deleteLater();
        return false;
    }
};

}  // namespace

bool opens_in_system_browser(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto");
}

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (is_app_origin(url)) return true;
    if (is_main_frame && type == NavigationTypeLinkClicked && opens_in_system_browser(url)) {
        QDesktopServices::openUrl(url);
    }
    return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) { return new ExternalLinkPage(profile(), this); }

}  // namespace tavrel::shell
