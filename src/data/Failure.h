#pragma once

#include <QString>
#include <QVariantList>
#include <utility>
#include <variant>

// Why an operation did not happen. Every service of the program answers with a Result: the value it
// made, or a Failure saying what kind of failure it was, the service's own case (so that the window can
// say it in its own words) and the reason in words for the log.
enum class FailureKind {
    Refused,   // the input was refused: a box holds no number, a range runs backwards, a rule forbids it
    NotFound,  // the record named does not exist
    Stale,     // the record changed since the window read it (another window or program changed it)
    Conflict,  // another record or operation holds it: a number in use, a book out, the file in use
    Database,  // a statement failed for another reason of the database
    Damaged,   // the file is damaged or is no database of this program
    DiskFull,  // the disk has no room for the change
    ReadOnly,  // the file or its folder cannot be written
};

// The kinds in words, for the log: "refused", "not found", ...
QString FailureKindName(FailureKind kind);

struct Failure {
    FailureKind kind = FailureKind::Database;
    int code = 0;         // the service's own case (a value of its enum); 0 when it has none
    QString reason;       // for the log: what failed and why, with the database's error
    QVariantList values;  // what a message about it shows (the copy number in use, the amount short)

    template <typename Case>
    static Failure Of(FailureKind kind, Case why, QString reason, QVariantList values = {}) {
        return Failure{kind, static_cast<int>(why), std::move(reason), std::move(values)};
    }
    template <typename Case>
    bool is(Case why) const {
        return code == static_cast<int>(why);
    }
    template <typename Case>
    Case as() const {
        return static_cast<Case>(code);
    }
    // Kinds that come from the file and the disk, not from what was asked.
    bool fromStorage() const {
        return kind == FailureKind::Database || kind == FailureKind::Damaged ||
               kind == FailureKind::DiskFull || kind == FailureKind::ReadOnly;
    }
    // "refused: the price is no number"
    QString describe() const { return FailureKindName(kind) + QStringLiteral(": ") + reason; }
};

// The value of an operation that makes nothing but its change.
struct Done {};

// What a service returns: its value, or why there is none.
template <typename T = Done>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}            // NOLINT(google-explicit-constructor)
    Result(Failure failure) : m_state(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const { return std::get<0>(m_state); }
    T& value() { return std::get<0>(m_state); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    // Only when not ok().
    const Failure& failure() const { return std::get<1>(m_state); }
    FailureKind kind() const { return failure().kind; }
    template <typename Case>
    bool failedWith(Case why) const {
        return !ok() && failure().is(why);
    }

private:
    std::variant<T, Failure> m_state;
};
