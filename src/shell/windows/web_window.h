#pragma once
// A frameless top-level window holding one web view. Close requests hide
// the window; the application ends only through the tray. The main window
// gets sizing edges (and on Windows the system's shadow) from its
// WindowFrame; the page draws its own title bar.
#include <QWidget>
#include <memory>

#include "platform/window_frame.h"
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
    void set_frame(std::unique_ptr<WindowFrame> frame);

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
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void place_initially();

    WindowConfig config_;
    QWebEngineView* view_;
    std::unique_ptr<WindowFrame> frame_;  // none: no sizing edges
};

}  // namespace tavrel::shell
