#pragma once
// A page of one of the application's windows. It stays on the application's
// origin: links elsewhere open in the system browser, other navigation is
// refused.
#include <QWebEnginePage>

namespace tavrel::shell {

class AppPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit AppPage(QWebEngineProfile* profile, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

// Web addresses a page may hand to the system browser.
bool opens_in_system_browser(const QUrl& url);

}  // namespace tavrel::shell
