/*
 * Turns the bytes of a CSV/TXT file into a SheetTable in the three steps ReadTextSheet runs in
 * order: decode with ICU, pick the separator, parse the fields. Decoding takes a forced encoding
 * when one is given, else a byte order mark, else a strict UTF-8 try and then a strict GB18030
 * try; text holding control characters a text file would not hold is refused. The separator is the
 * one of comma, tab and semicolon whose count agrees on the most of the first 50 lines. The parser
 * is a four-state machine that keeps line breaks inside quotes and stops at the row limit.
 */
#include "data/sheets/TextSheet.h"

#include <unicode/ucnv.h>

#include <QList>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lets std::unique_ptr close the ICU converter on every return of Decode.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

enum class Decoded { Ok, NotThisEncoding, UnknownEncoding };

// The bytes in ICU's converter `name`. Strict: the first byte sequence the encoding does not have stops
// it (`badAt` receives about where); else such bytes become U+FFFD.
Decoded Decode(QByteArrayView bytes, const QByteArray& name, bool strict, QString* text,
               qsizetype* badAt = nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status) || !converter) return Decoded::UnknownEncoding;
    if (strict) {
        // ICU's default callback puts U+FFFD in place of bad bytes, so without the stop a UTF-8
        // decode would always succeed and GB18030 would never be tried.
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status)) return Decoded::UnknownEncoding;
    }
    const char* source = bytes.data();
    const char* const sourceEnd = source + bytes.size();
    // UTF-8, UTF-16 and GB18030 never give more UTF-16 units than bytes, so one pass mostly fits;
    // the loop below grows the buffer otherwise.
    QString out(bytes.size() + 16, Qt::Uninitialized);
    qsizetype written = 0;
    for (;;) {
        UChar* const begin = reinterpret_cast<UChar*>(out.data());
        UChar* target = begin + written;
        status = U_ZERO_ERROR;
        // flush is true because the whole input is given at once, so a sequence cut off at the end
        // is an error, not held back.
        ucnv_toUnicode(converter.get(), &target, begin + out.size(), &source, sourceEnd, nullptr, true,
                       &status);
        written = target - begin;
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        // ICU has moved source and target as far as it got; the loop resumes at `written` and
        // takes the pointers anew, since resizing may move the buffer.
        out.resize(out.size() * 2);
    }
    if (U_FAILURE(status)) {
        if (badAt) *badAt = source - bytes.data();
        return Decoded::NotThisEncoding;
    }
    out.resize(written);
    *text = std::move(out);
    return Decoded::Ok;
}

// A control character no text file holds: NUL and the others below the space but tab, line feed,
// vertical tab, form feed, carriage return and the old end-of-file mark (Ctrl-Z).
qsizetype FirstBinaryCharacter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The index of the first such character, or -1; a UTF-16 file without a mark read as UTF-8
        // shows its zero bytes here as NUL.
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != 0x0B && c != 0x0C && c != u'\r' && c != 0x1A)
            return i;
    }
    return -1;
}

Failure Refused(SheetCase why, const QString& reason) {
    return Failure::Of(FailureKind::Refused, why, reason);
}

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

}  // namespace

Result<DecodedText> DecodeSheetText(const QByteArray& bytes, const QString& forcedEncoding) {
    DecodedText decoded;
    if (!forcedEncoding.isEmpty()) {
        // A forced encoding is not strict: bad bytes become U+FFFD, and only a failing converter,
        // such as an unknown name, refuses the file.
        if (Decode(bytes, forcedEncoding.toLatin1(), false, &decoded.text) != Decoded::Ok)
            return Refused(SheetCase::UnknownEncoding, u"the encoding %1 is not known"_s.arg(forcedEncoding));
        decoded.encoding = forcedEncoding;
        // A byte order mark decoded in the forced encoding is dropped so that it does not stick to
        // the first header.
        if (decoded.text.startsWith(QChar(0xFEFF))) decoded.text.remove(0, 1);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        decoded.encoding = u"UTF-8"_s;
        Decode(QByteArrayView(bytes).sliced(3), "UTF-8", false, &decoded.text);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        decoded.encoding = bytes.startsWith("\xFF\xFE") ? u"UTF-16LE"_s : u"UTF-16BE"_s;
        Decode(QByteArrayView(bytes).sliced(2), decoded.encoding.toLatin1(), false, &decoded.text);
    } else {
        qsizetype utf8BadAt = 0;
        qsizetype gbBadAt = 0;
        // UTF-8 is tried first, so plain ASCII, which both encodings accept, is reported as UTF-8.
        if (Decode(bytes, "UTF-8", true, &decoded.text, &utf8BadAt) == Decoded::Ok) {
            decoded.encoding = u"UTF-8"_s;
        } else if (Decode(bytes, "GB18030", true, &decoded.text, &gbBadAt) == Decoded::Ok) {
            decoded.encoding = u"GB18030"_s;
        } else {
            return Refused(
                SheetCase::NotASpreadsheet,
                u"the file is no text: not UTF-8 (byte %1) and not GB18030 (byte %2)"_s.arg(utf8BadAt).arg(
                    gbBadAt));
        }
    }
    // Checked on every path, a forced encoding included, so binary bytes are refused however they
    // were decoded.
    const qsizetype binary = FirstBinaryCharacter(decoded.text);
    if (binary >= 0)
        return Refused(SheetCase::NotASpreadsheet,
                       u"the file is no text: it holds the control character %1 (character %2 in %3)"_s
                           .arg(decoded.text.at(binary).unicode(), 4, 16, QChar(u'0'))
                           .arg(binary)
                           .arg(decoded.encoding));
    return decoded;
}

QChar DetectSeparator(QStringView text) {
    static constexpr std::array<char16_t, 3> kCandidates{u',', u'\t', u';'};
    constexpr qsizetype kLines = 50;
    using Counts = std::array<int, 3>;
    QList<Counts> lines;
    Counts counts{};
    bool quoted = false;
    bool blank = true;
    // Only the first 50 lines that are not blank are counted; a quote flips the flag, so
    // separators and line breaks inside quoted fields are not counted.
    for (qsizetype i = 0; i < text.size() && lines.size() < kLines; ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            quoted = !quoted;  // a doubled quote turns it twice
            blank = false;
        } else if (!quoted && IsLineBreak(c)) {
            // A line of only whitespace adds no entry, so blank lines cannot vote for a count of
            // 0.
            if (!blank) lines.append(counts);
            counts = {};
            blank = true;
        } else if (!quoted) {
            for (size_t k = 0; k < kCandidates.size(); ++k)
                if (c == kCandidates[k]) ++counts[k];
            if (!c.isSpace()) blank = false;
        }
    }
    if (!blank && lines.size() < kLines) lines.append(counts);

    QChar best = u',';
    int bestAgreeing = 0;
    int bestCount = 0;
    for (size_t k = 0; k < kCandidates.size(); ++k) {
        // The count most lines have, and on how many lines.
        QList<int> seen;
        for (const Counts& line : lines) seen.append(line[k]);
        int mode = 0;
        int agreeing = 0;
        for (int candidate : seen) {
            const int times = int(seen.count(candidate));
            if (times > agreeing || (times == agreeing && candidate > mode)) {
                mode = candidate;
                // The mode of the candidate's counts per line, ties going to the larger count:
                // counts 3, 3, 3, 2 give 3 on 3 lines.
                agreeing = times;
            }
        }
        // A count of 0 wins only when the candidate is missing from more lines than any count it
        // has, and then it is out; with none left, the comma stays.
        if (mode == 0) continue;
        // More agreeing lines win, then the larger count; a full tie keeps the one tried first, so
        // ten lines "a,b;c" give the comma.
        if (agreeing > bestAgreeing || (agreeing == bestAgreeing && mode > bestCount)) {
            best = QChar(kCandidates[k]);
            bestAgreeing = agreeing;
            bestCount = mode;
        }
    }
    return best;
}

Result<SheetTable> ParseCsv(QStringView text, QChar separator, qsizetype rowLimit) {
    // FieldStart: nothing of the field read yet; AfterQuote: the closing quote was seen, and the
    // field goes on until a separator or line break.
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    SheetTable table;
    table.format = SheetFormat::Csv;
    table.separator = separator;
    SheetRow row;
    QString field;
    State state = State::FieldStart;
    qsizetype line = 1;       // the line of the file the parser is on
    qsizetype quoteLine = 0;  // the line where the open quote began
    const auto endField = [&] {
        // An empty field, a quoted "" included, becomes an empty cell, not a Text cell with no
        // text.
        row.append(field.isEmpty() ? SheetCell{} : SheetCell::Of(CellKind::Text, field));
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        // An empty line becomes a row with no cells: dropped at the end of the file, kept as an
        // empty row between others.
        if (row.size() == 1 && row.front().isEmpty()) row.clear();  // an empty line
        table.rows.append(row);
        row.clear();
    };
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        // Checked before each character, so a break leaves i at the first character past the last
        // row kept.
        if (rowLimit > 0 && table.rows.size() >= rowLimit) break;
        const QChar c = text.at(i);
        if (state == State::Quoted) {
            if (c == u'"') {
                // Two quotes inside quotes stand for one: "a""b" reads a"b.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    state = State::AfterQuote;
                }
            } else if (c == u'\r') {
                field += u'\n';  // a line break inside a field, as LF whether the file has CRLF or CR
                if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
                ++line;
            } else {
                // Lines are counted inside quotes too, so a later unclosed quote reports the line
                // it really opened on.
                if (c == u'\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == separator) {
            endField();
            state = State::FieldStart;
        } else if (IsLineBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            endRow();
            ++line;
            state = State::FieldStart;
        } else if (c == u'"' && state == State::FieldStart) {
            state = State::Quoted;
            quoteLine = line;
        } else {
            field += c;  // after a closing quote too: 'a"b' and '"a"b' keep what follows
            state = state == State::AfterQuote ? State::AfterQuote : State::Unquoted;
        }
    }
    // Ending inside quotes is the only way the parse fails.
    if (state == State::Quoted)
        return Failure::Of(FailureKind::Damaged, SheetCase::Damaged,
                           u"the quote opened on line %1 is never closed"_s.arg(quoteLine));
    // i short of the end means the row limit stopped the loop; whitespace alone after it, blank
    // lines included, leaves cut false.
    if (i < text.size()) {
        // Stopped at the row limit: cut when a value follows.
        for (; i < text.size() && !table.cut; ++i) table.cut = !text.at(i).isSpace();
    } else if (state != State::FieldStart || !row.isEmpty()) {
        endRow();  // the last line, without its line break
    }
    // Blank lines at the end left rows with no cells, which go here; empty rows between others
    // stay.
    DropTrailingEmptyRows(table.rows);
    return table;
}

Result<SheetTable> ReadTextSheet(const QByteArray& bytes, const SheetOptions& options) {
    Result<DecodedText> decoded = DecodeSheetText(bytes, options.encoding);
    if (!decoded) return decoded.failure();
    const QStringView text = decoded->text;
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) ++start;
    // Leading whitespace is skipped before looking for '<', so an HTML or XML file is refused
    // instead of being parsed into rows of markup.
    if (start < text.size() && text.at(start) == u'<')
        return Refused(SheetCase::NotASpreadsheet,
                       u"the file is a web page (HTML or XML), not a sheet; a spreadsheet program can "
                       u"save it as .xlsx or CSV"_s);
    // A separator that is given is used as it is, even one that never occurs, which gives one
    // column per row.
    const QChar separator = options.separator.isNull() ? DetectSeparator(text) : options.separator;
    Result<SheetTable> table = ParseCsv(text, separator, options.rowLimit);
    if (!table) return table;
    table->encoding = decoded->encoding;
    // A file of only blank lines decodes and parses without a failure but has all its rows
    // dropped, so emptiness is checked here.
    if (table->rows.isEmpty())
        return Refused(SheetCase::Empty, u"the file holds no value (%1 bytes)"_s.arg(bytes.size()));
    return table;
}
