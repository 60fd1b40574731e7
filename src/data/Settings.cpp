#include "data/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>
#include <QtDebug>
#include <algorithm>
#include <utility>

#include "data/Numbers.h"

namespace {

constexpr QByteArrayView kUtf8Bom = "\xEF\xBB\xBF";

// How the file's text is stored. A file keeps the encoding it was read in: UTF-8 (with or without a
// byte order mark) when it is valid UTF-8 beyond plain ASCII or starts with the mark, GBK otherwise.
// A new, empty or plain-ASCII file is GBK, the settings file's traditional encoding.
enum class Encoding { Gbk, Utf8, Utf8WithBom };

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF), and whether any of them is beyond ASCII. One pass, nothing allocated.
struct Utf8Check {
    bool valid = true;
    bool ascii = true;
};

Utf8Check CheckUtf8(QByteArrayView bytes) {
    Utf8Check check;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        check.ascii = false;
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
        } else {
            check.valid = false;
            return check;
        }
        if (end - p < length || p[1] < low || p[1] > high) {
            check.valid = false;
            return check;
        }
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) {
                check.valid = false;
                return check;
            }
        }
        p += length;
    }
    return check;
}

bool IsAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool IsAsciiBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// What a line means to the profile format. A key's value is not decoded until it is asked for:
// `valueStart` is where it begins in the line's bytes.
struct Entry {
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString name;
    qsizetype valueStart = 0;
};

// One line of the file: where its bytes begin and end (without the line break) and where the next
// line begins.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    bool hasBreak() const { return next > end; }
};

// The file's bytes, read once, walked line by line without copying them. Only the part of a line
// that names a section or key is decoded, so a huge value costs no more than reading its bytes.
class Document {
public:
    Document() = default;

    explicit Document(QByteArray bytes) : m_bytes(std::move(bytes)) {
        if (QByteArrayView(m_bytes).startsWith(kUtf8Bom)) {
            m_encoding = Encoding::Utf8WithBom;
            m_textStart = kUtf8Bom.size();
        } else {
            const Utf8Check check = CheckUtf8(m_bytes);
            if (check.valid && !check.ascii) m_encoding = Encoding::Utf8;
        }
        if (m_encoding == Encoding::Gbk) {
            m_decoder = QStringDecoder("GBK", QStringDecoder::Flag::Stateless);
            if (!m_decoder.isValid())
                m_decoder = QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
        } else {
            m_decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                                 QStringDecoder::Flag::ConvertInitialBom);
        }
    }

    const QByteArray& bytes() const { return m_bytes; }
    Encoding encoding() const { return m_encoding; }

    LineSpan firstLine() const { return lineAt(m_textStart); }
    bool atEnd(const LineSpan& line) const { return line.start >= m_bytes.size(); }
    LineSpan nextLine(const LineSpan& line) const { return lineAt(line.next); }

    QByteArrayView lineBytes(const LineSpan& line) const {
        return QByteArrayView(m_bytes).sliced(line.start, line.end - line.start);
    }

    QString decode(QByteArrayView bytes) const {
        // Plain ASCII reads the same in every encoding of the file, and needs no converter.
        if (IsAscii(bytes)) return QString::fromLatin1(bytes);
        return m_decoder.decode(bytes);
    }

    // What the line means; with `keys` false, a key line is not told from any other line (which
    // spares decoding its name when only sections are looked for).
    Entry classify(const LineSpan& line, bool keys = true) const;

    // The value of a key line, with surrounding blanks and one pair of matching quotes removed.
    QString value(const LineSpan& line, const Entry& entry) const {
        QString text = decode(lineBytes(line).sliced(entry.valueStart)).trimmed();
        // Windows drops one pair of matching quotes around a value.
        if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
            text.back() == text.front())
            text = text.sliced(1, text.size() - 2);
        return text;
    }

    QByteArray encode(const QString& text) const {
        if (m_encoding != Encoding::Gbk) return text.toUtf8();
        QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
        if (!encoder.isValid()) {
            qWarning("Settings: no GBK encoder, writing UTF-8");
            return text.toUtf8();
        }
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError()) qWarning() << "Settings: a character of" << text << "has no GBK form";
        return bytes;
    }

    // The line break of the lines the program adds: the file's own when all its breaks are "\n".
    QByteArray newLine() const {
        const QByteArrayView all(m_bytes);
        bool sawLf = false;
        for (qsizetype at = all.indexOf('\n'); at >= 0; at = all.indexOf('\n', at + 1)) {
            if (at > 0 && all[at - 1] == '\r') return "\r\n";
            sawLf = true;
        }
        return sawLf ? "\n" : "\r\n";
    }

private:
    LineSpan lineAt(qsizetype start) const {
        LineSpan line;
        line.start = start;
        const qsizetype lf = start < m_bytes.size() ? m_bytes.indexOf('\n', start) : -1;
        if (lf < 0) {
            line.end = line.next = qMax(start, m_bytes.size());
            return line;
        }
        line.next = lf + 1;
        line.end = lf > start && m_bytes[lf - 1] == '\r' ? lf - 1 : lf;
        return line;
    }

    QByteArray m_bytes;
    Encoding m_encoding = Encoding::Gbk;
    qsizetype m_textStart = 0;         // after the byte order mark
    mutable QStringDecoder m_decoder;  // stateless: decoding changes nothing but its error flag
};

// A line's meaning from its whole decoded text.
Entry ClassifyText(QStringView lineText) {
    const QStringView text = lineText.trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) return {Entry::Section, text.sliced(1, close - 1).trimmed().toString(), 0};
        return {};
    }
    return {};
}

Entry Document::classify(const LineSpan& line, bool keys) const {
    const QByteArrayView bytes = lineBytes(line);
    qsizetype first = 0;
    while (first < bytes.size() && IsAsciiBlank(bytes[first])) ++first;
    if (first == bytes.size()) return {};
    const char c = bytes[first];
    if (c == ';' || c == '#') return {};
    if (c == '[') return ClassifyText(decode(bytes));
    if (!keys && static_cast<unsigned char>(c) < 0x80) return {};
    // '=' is never part of a character of more than one byte in GBK or UTF-8: the bytes before it
    // are the key's name.
    const qsizetype equals = bytes.indexOf('=');
    if (static_cast<unsigned char>(c) >= 0x80) {
        // Perhaps a blank beyond ASCII (the ideographic space) before the line's first sign.
        const QString head = decode(equals < 0 ? bytes : bytes.first(equals));
        const QStringView text = QStringView(head).trimmed();
        if (text.startsWith(u'[')) return equals < 0 ? ClassifyText(head) : ClassifyText(decode(bytes));
        if (equals < 0 || text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#')) return {};
        return {Entry::Key, text.toString(), equals + 1};
    }
    if (equals < 0) return {};
    const QString name = decode(bytes.first(equals)).trimmed();
    if (name.isEmpty()) return {};
    return {Entry::Key, name, equals + 1};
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

// The first header of the section, or the end of the document.
LineSpan FindSection(const Document& document, const QString& section) {
    LineSpan line = document.firstLine();
    for (; !document.atEnd(line); line = document.nextLine(line)) {
        const Entry entry = document.classify(line, false);
        if (entry.kind == Entry::Section && SameName(entry.name, section)) return line;
    }
    return line;
}

// One change of the file: the bytes from `from` up to `to` give way to `inserted`.
struct Change {
    qsizetype from = 0;
    qsizetype to = 0;
    QByteArray inserted;
};

Change SetValue(const Document& document, const QString& section, const QString& key, const QString& value) {
    const qsizetype size = document.bytes().size();
    // A last line without a break gets one before anything follows it.
    auto append = [&](qsizetype at, const LineSpan& before, const QString& text) {
        const QByteArray newLine = document.newLine();
        QByteArray inserted;
        if (!before.hasBreak() && before.end > before.start) inserted = newLine;
        inserted += document.encode(text);
        inserted += newLine;
        return Change{at, at, inserted};
    };

    const LineSpan header = FindSection(document, section);
    if (document.atEnd(header)) {
        // The last line of the file, to know whether it ends with a break.
        LineSpan last{size, size, size};
        for (LineSpan line = document.firstLine(); !document.atEnd(line); line = document.nextLine(line))
            last = line;
        Change change = append(size, last, u'[' + section + u']');
        change.inserted += document.encode(key + u'=' + value) + document.newLine();
        return change;
    }
    LineSpan lastKey = header;
    for (LineSpan line = document.nextLine(header); !document.atEnd(line); line = document.nextLine(line)) {
        const Entry entry = document.classify(line);
        if (entry.kind == Entry::Section) break;
        if (entry.kind != Entry::Key) continue;
        if (SameName(entry.name, key))
            return {line.start, line.end, document.encode(entry.name + u'=' + value)};
        lastKey = line;
    }
    return append(lastKey.next, lastKey, key + u'=' + value);
}

// The bytes of an open file, copied: a mapped file that an editor truncates meanwhile would stop the
// program, and a settings file is read in one pass either way.
QByteArray FileBytes(QFile& file) {
    return file.readAll();
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// Writes the document with one change made to `path`: a new file beside the old one takes its place
// only when it is whole.
void WriteChange(const QString& path, const Document& document, const Change& change) {
    const QByteArrayView bytes(document.bytes());
    QSaveFile file(path);
    auto put = [&file](QByteArrayView part) { return file.write(part.data(), part.size()) == part.size(); };
    const bool opened = file.open(QIODevice::WriteOnly);
    // The file holds the database password: readable by its owner only, a new file as a rewritten one.
    // A disk that keeps no permissions (a FAT stick) refuses this, and the settings are written anyway.
    if (opened && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qWarning() << "Settings: cannot make" << path << "readable by its owner only";
    const bool written = opened && put(bytes.first(change.from)) && put(change.inserted) &&
                         put(bytes.sliced(change.to)) && file.commit();
    if (!written) qWarning() << "Settings: cannot write" << path << file.errorString();
}

}  // namespace

Settings::Settings(QString path) : m_path(std::move(path)) {}

QString Settings::ReadSetting(const QString& section, const QString& key, const QString& defaultValue) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return defaultValue;
    const Document document(FileBytes(file));
    const QString wantedKey = key.trimmed();
    const LineSpan header = FindSection(document, section.trimmed());
    if (document.atEnd(header)) return defaultValue;
    for (LineSpan line = document.nextLine(header); !document.atEnd(line); line = document.nextLine(line)) {
        const Entry entry = document.classify(line);
        if (entry.kind == Entry::Section) break;
        if (entry.kind == Entry::Key && SameName(entry.name, wantedKey)) return document.value(line, entry);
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
    QFile source(m_path);
    if (info.exists()) {
        if (!info.isWritable() || !source.open(QIODevice::ReadOnly)) {
            qWarning() << "Settings: cannot rewrite" << m_path;
            return;
        }
        document = Document(FileBytes(source));
    }
    WriteChange(m_path, document, SetValue(document, sectionName, keyName, value));
}

QVector<std::pair<QString, QString>> Settings::ReadSection(const QString& section) const {
    QVector<std::pair<QString, QString>> keys;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return keys;
    const Document document(FileBytes(file));
    const LineSpan header = FindSection(document, section.trimmed());
    if (document.atEnd(header)) return keys;
    for (LineSpan line = document.nextLine(header); !document.atEnd(line); line = document.nextLine(line)) {
        const Entry entry = document.classify(line);
        if (entry.kind == Entry::Section) break;
        if (entry.kind != Entry::Key) continue;
        const bool seen = std::any_of(keys.cbegin(), keys.cend(),
                                      [&](const auto& key) { return SameName(key.first, entry.name); });
        if (!seen) keys.append({entry.name, document.value(line, entry)});
    }
    return keys;
}

void Settings::RemoveSetting(const QString& section, const QString& key) {
    QFile source(m_path);
    if (!QFileInfo(m_path).isWritable() || !source.open(QIODevice::ReadOnly)) return;
    const Document document(FileBytes(source));
    source.close();
    const LineSpan header = FindSection(document, section.trimmed());
    if (document.atEnd(header)) return;
    for (LineSpan line = document.nextLine(header); !document.atEnd(line); line = document.nextLine(line)) {
        const Entry entry = document.classify(line);
        if (entry.kind == Entry::Section) break;
        if (entry.kind == Entry::Key && SameName(entry.name, key.trimmed())) {
            WriteChange(m_path, document, Change{line.start, line.next, QByteArray()});
            return;
        }
    }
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
