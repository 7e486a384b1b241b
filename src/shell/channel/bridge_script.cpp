/*
 * Builds the JavaScript that lets a window's page talk to the host, and the random key that goes
 * with it. bridge_script wraps the text from bridge_script_source, which fills the placeholders of
 * a bundled template. The key passed in must be the one the window's HostBridge holds, or its
 * calls are refused.
 */
#include "channel/bridge_script.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include "web/app_scheme.h"

namespace tavrel::shell {
namespace {

QString read_resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("Tavrel: the resource %s is missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// A JavaScript string literal for `text`.
QString js_string(const QString& text) {
    // The array is there to borrow JSON's quoting and escaping: main becomes ["main"], and cutting
    // the outer brackets leaves "main" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

QString make_invoke_key() {
    // Eight 32-bit words are 32 bytes, so the key is 64 hex characters.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QString bridge_script_source(const QString& label, const QString& invoke_key) {
    static const QString internals = read_resource(QStringLiteral(":/shell/internals.js"));
    static const QString web_channel = read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source = internals;
    source.replace(QLatin1String("@ORIGIN@"), js_string(QString::fromLatin1(APP_ORIGIN)));
    source.replace(QLatin1String("@LABEL@"), js_string(label));
    source.replace(QLatin1String("@KEY@"), js_string(invoke_key));
    // The library goes in last, so the replacements above never scan its text.
    source.replace(QLatin1String("@QWEBCHANNEL@"), web_channel);
    return source;
}

QWebEngineScript bridge_script(const QString& label, const QString& invoke_key) {
    QWebEngineScript script;
    script.setName(QStringLiteral("tavrel-internals"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(bridge_script_source(label, invoke_key));
    return script;
}

}  // namespace tavrel::shell
