#pragma once
// A frameless top-level window holding one web view. Close requests hide
// the window; the application ends only through the tray. On Windows the
// main window gets the system's shadow and sizing edges back (see
// frameless_frame.h); the page draws its own title bar.
#include <QWidget>

#include "windows/window_config.h"

class QWebEnginePage;
class QWebEngineView;

namespace tavrel::shell {

class WebWindow : public QWidget {
    Q_OBJECT
public:
    explicit WebWindow(const WindowConfig& config, QWidget* parent = nullptr);

    const QString& label() const { return config_.label; }
    const QString& page_path() const { return config_.page; }
    QWebEngineView& view() { return *view_; }
    void set_page(QWebEnginePage* page);

    // Shows without taking the keyboard focus (the overlay over a game).
    void show_passive();
    void set_click_through(bool on);

    void setVisible(bool visible) override;

Q_SIGNALS:
    void moved();
    void resized();
    void close_requested();
    void window_state_changed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
#if defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void place_initially();

    WindowConfig config_;
    QWebEngineView* view_;
#if defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
    WId framed_window_ = 0;  // the native window enable_frame_shadow() styled
#endif
};

}  // namespace tavrel::shell
