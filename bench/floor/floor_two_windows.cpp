// The floor the desktop app is measured against: a bare Qt WebEngine program
// with two windows of the app's sizes, each loading one small page (the first
// shown, the second loaded and hidden, as the overlay is at start). It holds
// no product code: what it costs is what the toolkit costs.
// Run by tests/desktop/benchSpeed.ts (npm run bench:speed).
#include <QApplication>
#include <QWebEngineView>

namespace {

// A heading and a text box: enough to lay out, paint and focus a caret. The
// heading's first paint is recorded (Element Timing) as the page being usable.
QString page_for(const QString& title) {
    return QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8"><title>%1</title></head>
<body style="font-family: sans-serif"><h1 elementtiming="floor-ready">Floor</h1>
<textarea aria-label="Text" rows="4" cols="40"></textarea></body></html>)")
        .arg(title);
}

void open_window(QWebEngineView& view, const QString& title, QSize size, bool shown) {
    view.setWindowTitle(title);
    view.resize(size);
    view.setHtml(page_for(title), QUrl(QStringLiteral("about:blank")));
    if (shown) view.show();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView main_view;
    QWebEngineView second_view;
    open_window(main_view, QStringLiteral("Floor main"), {1280, 820}, true);
    open_window(second_view, QStringLiteral("Floor second"), {400, 560}, false);
    return app.exec();
}
