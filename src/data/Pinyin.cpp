/*
 * Builds an upper-case initial for each character of a text. ASCII letters are upper-cased
 * directly. Han characters go through one shared ICU transliterator ("Han-Latin; Latin-ASCII"),
 * built on first use. Everything else is copied unchanged. A mutex serializes calls to that single
 * instance, since every caller shares it. If creating it fails, a warning is logged and every Han
 * character is kept as it is.
 */
#include "data/Pinyin.h"

#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <QMutex>
#include <QMutexLocker>
#include <QStringView>
#include <QtDebug>
#include <memory>

namespace {

// ICU's Han-to-Latin transliterator takes about 150 ms to build, so it is built once, on first use.
class Transliterator {
public:
    Transliterator() {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            qWarning("Pinyin: cannot create the Han-Latin transliterator: %s", u_errorName(status));
            m_transliterator.reset();
        }
    }

    // The first letter of the reading of one Han character, upper-cased; 0 when there is none.
    char16_t Initial(char32_t character) {
        if (!m_transliterator) return 0;
        icu::UnicodeString reading(static_cast<UChar32>(character));
        {
            const QMutexLocker lock(&m_mutex);
            m_transliterator->transliterate(reading);
        }
        // A reading equal to the character means no rule applied. That case and an empty result
        // give 0, and the caller then keeps the character itself.
        if (reading.isEmpty() || reading == icu::UnicodeString(static_cast<UChar32>(character))) return 0;
        const char16_t first = reading.charAt(0);
        // Latin-ASCII has already removed tone marks, so the first unit is a plain letter: 张 reads
        // zhang and gives Z.
        if (first >= u'a' && first <= u'z') return first - u'a' + u'A';
        if (first >= u'A' && first <= u'Z') return first;
        return 0;
    }

private:
    std::unique_ptr<icu::Transliterator> m_transliterator;
    QMutex m_mutex;
};

Transliterator& HanTransliterator() {
    // A function-local static is built once, when the first Han character is seen, and the
    // language makes its initialization thread-safe.
    static Transliterator instance;
    return instance;
}

bool IsHan(char32_t character) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(character), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

}  // namespace

QString PinyinInitials(const QString& text) {
    QString initials;
    initials.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text[i];
        if (unit.unicode() < 0x80) {
            initials += (unit >= u'a' && unit <= u'z') ? QChar(unit.unicode() - u'a' + u'A') : unit;
            ++i;
            continue;
        }
        // A character outside the basic plane is two units; it stays one character here.
        const qsizetype length =
            (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, length);
        const char32_t codePoint =
            length == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(unit.unicode());
        const char16_t initial = IsHan(codePoint) ? HanTransliterator().Initial(codePoint) : 0;
        if (initial != 0)
            initials += QChar(initial);
        else
            initials += character;
        i += length;
    }
    return initials;
}
