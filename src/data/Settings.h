#pragma once

#include <QString>
#include <QVector>
#include <utility>

#include "data/SettingKeys.h"

// The shop's settings file (配置.ini beside the program): sections of keys in the Windows profile format,
// in GBK by tradition; a file written in UTF-8 (with or without a byte order mark) is read as such and
// stays UTF-8. Nothing is cached: every read opens and scans the file and every write replaces it
// whole (a new file beside it, renamed into place), so a value written by one window is seen by the
// next reader at once. Both take time in proportion to the file's size. Readers pass their own defaults.
class Settings {
public:
    // `path` is the full path of the settings file, built by the caller from the program directory.
    explicit Settings(QString path);

    QString path() const { return m_path; }

    // The value stored under section/key, with surrounding blanks (and one pair of matching quotes)
    // removed; `defaultValue` when the file, the section or the key is missing. Names match without
    // regard to ASCII case. Never fails.
    QString ReadSetting(const QString& section, const QString& key,
                        const QString& defaultValue = QString()) const;

    // Stores the value: in place when the key exists, else after the last key of its section, else in a
    // new section at the end of the file, which is created when missing. Every other line is kept as it
    // was, byte for byte, and the file keeps its encoding. A write that cannot be made is logged and
    // otherwise lost.
    void WriteSetting(const QString& section, const QString& key, const QString& value);

    // Every key of a section with its value (as ReadSetting reads it), in the file's order; a key that
    // appears twice counts once, with its first value. Empty when the file or the section is missing.
    QVector<std::pair<QString, QString>> ReadSection(const QString& section) const;

    // Takes the key's line out of the file, every other line kept as it was. Nothing happens when the key
    // is missing; a file that cannot be written is logged and left as it was.
    void RemoveSetting(const QString& section, const QString& key);

    // The value read as a number (its leading decimal number; 0 when it has none).
    double ReadNumberSetting(const QString& section, const QString& key, const QString& defaultText) const;

    // The same, cut toward zero to a whole number (for day counts, list indices, style numbers).
    long long ReadWholeSetting(const QString& section, const QString& key, const QString& defaultText) const;

    // The same for a key of the program's table, with the readers' fallback.
    QString ReadSetting(const SettingKey& key) const;
    double ReadNumberSetting(const SettingKey& key) const;
    long long ReadWholeSetting(const SettingKey& key) const;
    void WriteSetting(const SettingKey& key, const QString& value);

private:
    QString m_path;
};
