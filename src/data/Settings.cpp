#include "data/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtDebug>
#include <utility>

#include "data/Numbers.h"

namespace {

// One line of the file: its bytes without the line break, the break itself ("\r\n", "\n", or nothing
// on a last line without one), and its decoded text. A line that is not rewritten is saved byte for
// byte as it was read.
struct Line {
    QByteArray raw;
    QByteArray ending;
    QString text;
    bool rewritten = false;
};

struct Document {
    QList<Line> lines;
    bool utf8 = false;            // the file was read as UTF-8; it is saved as GBK like any other
    QByteArray newLine = "\r\n";  // for lines that the program adds
};

// What a line means to the profile format.
struct Entry {
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString name;
    QString value;
};

bool IsUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QByteArray EncodeGbk(const QString& text) {
    QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    if (!encoder.isValid()) {
        qWarning("Settings: no GBK encoder, writing UTF-8");
        return text.toUtf8();
    }
    return encoder.encode(text);
}

Document Parse(const QByteArray& bytes) {
    Document document;
    document.utf8 = IsUtf8(bytes);
    QStringDecoder decoder = document.utf8
                                 ? QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
                                 : QStringDecoder("GBK", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);

    bool sawCrLf = false;
    bool sawLf = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        Line line;
        if (end < 0) {
            line.raw = bytes.sliced(start);
            start = bytes.size();
        } else {
            line.raw = bytes.sliced(start, end - start);
            line.ending = "\n";
            start = end + 1;
            if (line.raw.endsWith('\r')) {
                line.raw.chop(1);
                line.ending = "\r\n";
                sawCrLf = true;
            } else {
                sawLf = true;
            }
        }
        line.text = decoder.decode(line.raw);
        document.lines.append(std::move(line));
    }
    if (sawLf && !sawCrLf) document.newLine = "\n";
    return document;
}

Entry Classify(const QString& lineText) {
    const QString text = lineText.trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) return {Entry::Section, text.sliced(1, close - 1).trimmed(), {}};
        return {};
    }
    if (text.startsWith(u';') || text.startsWith(u'#')) return {};
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0) return {};
    QString value = text.sliced(equals + 1).trimmed();
    // Windows drops one pair of matching quotes around a value.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return {Entry::Key, text.first(equals).trimmed(), value};
}

// Section and key names are compared as Windows does, ignoring the case of ASCII letters only.
bool SameName(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z') x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z') y += u'a' - u'A';
        if (x != y) return false;
    }
    return true;
}

// Index of the first header of the section, or -1.
qsizetype FindSection(const Document& document, const QString& section) {
    for (qsizetype i = 0; i < document.lines.size(); ++i) {
        const Entry entry = Classify(document.lines[i].text);
        if (entry.kind == Entry::Section && SameName(entry.name, section)) return i;
    }
    return -1;
}

void AppendLine(Document& document, qsizetype position, const QString& text) {
    Line line;
    line.text = text;
    line.rewritten = true;
    line.ending = document.newLine;
    // A last line without a break gets one before anything follows it.
    if (position > 0 && document.lines[position - 1].ending.isEmpty())
        document.lines[position - 1].ending = document.newLine;
    document.lines.insert(position, std::move(line));
}

void SetValue(Document& document, const QString& section, const QString& key, const QString& value) {
    const qsizetype header = FindSection(document, section);
    if (header < 0) {
        AppendLine(document, document.lines.size(), u'[' + section + u']');
        AppendLine(document, document.lines.size(), key + u'=' + value);
        return;
    }
    qsizetype lastKey = header;
    for (qsizetype i = header + 1; i < document.lines.size(); ++i) {
        Line& line = document.lines[i];
        const Entry entry = Classify(line.text);
        if (entry.kind == Entry::Section) break;
        if (entry.kind != Entry::Key) continue;
        if (SameName(entry.name, key)) {
            line.text = entry.name + u'=' + value;
            line.rewritten = true;
            return;
        }
        lastKey = i;
    }
    AppendLine(document, lastKey + 1, key + u'=' + value);
}

QByteArray Serialize(const Document& document) {
    QByteArray bytes;
    for (const Line& line : document.lines) {
        bytes += (line.rewritten || document.utf8) ? EncodeGbk(line.text) : line.raw;
        bytes += line.ending;
    }
    return bytes;
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

}  // namespace

Settings::Settings(QString path) : m_path(std::move(path)) {}

QString Settings::ReadSetting(const QString& section, const QString& key, const QString& defaultValue) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return defaultValue;
    const Document document = Parse(file.readAll());
    const QString wantedKey = key.trimmed();
    const qsizetype header = FindSection(document, section.trimmed());
    if (header < 0) return defaultValue;
    for (qsizetype i = header + 1; i < document.lines.size(); ++i) {
        const Entry entry = Classify(document.lines[i].text);
        if (entry.kind == Entry::Section) break;
        if (entry.kind == Entry::Key && SameName(entry.name, wantedKey)) return entry.value;
    }
    return defaultValue;
}

void Settings::WriteSetting(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (sectionName.isEmpty() || keyName.isEmpty() || keyName.contains(u'=') || HasLineBreak(sectionName) ||
        HasLineBreak(keyName) || HasLineBreak(value)) {
        qWarning() << "Settings: refusing to write" << section << key << "to" << m_path;
        return;
    }

    Document document;
    const QFileInfo info(m_path);
    if (info.exists()) {
        QFile file(m_path);
        if (!info.isWritable() || !file.open(QIODevice::ReadOnly)) {
            qWarning() << "Settings: cannot rewrite" << m_path;
            return;
        }
        document = Parse(file.readAll());
    }
    SetValue(document, sectionName, keyName, value);

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Serialize(document)) < 0 || !file.commit())
        qWarning() << "Settings: cannot write" << m_path << file.errorString();
}

double Settings::ReadNumberSetting(const QString& section, const QString& key,
                                   const QString& defaultText) const {
    return NumberFromText(ReadSetting(section, key, defaultText));
}

long long Settings::ReadWholeSetting(const QString& section, const QString& key,
                                     const QString& defaultText) const {
    return TruncateTowardZero(ReadNumberSetting(section, key, defaultText));
}

QString Settings::ReadSetting(const SettingKey& key) const {
    return ReadSetting(key.section.toString(), key.key.toString(), key.fallback.toString());
}

double Settings::ReadNumberSetting(const SettingKey& key) const {
    return ReadNumberSetting(key.section.toString(), key.key.toString(), key.fallback.toString());
}

long long Settings::ReadWholeSetting(const SettingKey& key) const {
    return ReadWholeSetting(key.section.toString(), key.key.toString(), key.fallback.toString());
}

void Settings::WriteSetting(const SettingKey& key, const QString& value) {
    WriteSetting(key.section.toString(), key.key.toString(), value);
}
