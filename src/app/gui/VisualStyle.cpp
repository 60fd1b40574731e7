#include "app/gui/VisualStyle.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QMetaEnum>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

namespace {

const char* const kSheetFiles[] = {nullptr, ":/styles/blue.qss", ":/styles/green.qss", ":/styles/silver.qss"};

bool IsStyled(int index) {
    return index >= 1 && index <= 3;
}

// The sheet's first line: "/* qinglan-palette: Window #E9EFF6; Text #1E2B36; ...; Disabled #9AA6B2 */".
// Every named colour role is set in all groups; "Disabled" is the text colour of disabled widgets.
QPalette PaletteFor(const QString& sheet, QPalette palette) {
    static const QRegularExpression line(QStringLiteral(R"(qinglan-palette:([^*]*)\*/)"));
    const QRegularExpressionMatch match = line.match(sheet);
    if (!match.hasMatch()) return palette;
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    QColor disabled;
    for (const QString& entry : match.captured(1).split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.simplified().split(u' ');
        if (parts.size() != 2) continue;
        const QColor color = QColor::fromString(parts[1]);
        if (!color.isValid()) continue;
        if (parts[0] == u"Disabled") {
            disabled = color;
            continue;
        }
        bool ok = false;
        const int role = roles.keyToValue(parts[0].toLatin1().constData(), &ok);
        if (ok) palette.setColor(QPalette::ColorRole(role), color);
    }
    if (disabled.isValid()) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, disabled);
        palette.setColor(QPalette::Disabled, QPalette::Base,
                         palette.color(QPalette::Active, QPalette::Window));
    }
    return palette;
}

}  // namespace

QStringList VisualStyleNames() {
    return {QStringLiteral("无 风 格"), QStringLiteral("蓝色风格"), QStringLiteral("绿色风格"),
            QStringLiteral("银色风格")};
}

QString VisualStyleSheet(int index) {
    if (!IsStyled(index)) return QString();
    QFile file(QString::fromLatin1(kSheetFiles[index]));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

void ApplyVisualStyle(QApplication& app, int index) {
    // Fusion under every style: the same metrics on every desktop, and a base the sheets know. While a
    // sheet is set, style() is the sheet's wrapper (without a name), so the old sheet goes first.
    const QString sheet = VisualStyleSheet(index);
    app.setStyleSheet(QString());
    if (app.style()->name().compare(u"fusion", Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(PaletteFor(sheet, app.style()->standardPalette()));
    app.setStyleSheet(sheet);
}
