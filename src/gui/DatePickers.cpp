#include "gui/DatePickers.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

#include "data/Clock.h"
#include "data/Dates.h"

namespace {

// The date form of every record picker, as the statements write dates: 2005-3-7.
const QString kFormat = QStringLiteral("yyyy-M-d");
const QString kStartName = QStringLiteral("空日期起点");

// Keeps an empty picker usable: the calendar opens at today's month, and a first arrow key or digit
// starts from today instead of from the year 100.
class EmptyPickerStart final : public QObject {
public:
    EmptyPickerStart(QDateEdit* picker, const Clock& clock)
        : QObject(picker), m_picker(picker), m_calendar(picker->calendarWidget()), m_clock(clock) {
        setObjectName(kStartName);
        picker->installEventFilter(this);
        if (m_calendar) m_calendar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool key = watched == m_picker && event->type() == QEvent::KeyPress;
        const bool calendarShown = m_calendar && watched == m_calendar && event->type() == QEvent::Show;
        if (!(key || calendarShown) || !DatePickers::IsEmpty(m_picker)) return false;
        const QDate today = m_clock.today();
        if (key) {
            const auto* pressed = static_cast<QKeyEvent*>(event);
            switch (pressed->key()) {
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_PageUp:
                case Qt::Key_PageDown:
                    m_picker->setDate(today);
                    return true;
                default:
                    if (pressed->text().size() == 1 && pressed->text().at(0).isDigit()) {
                        // The digit begins the year of today's date.
                        m_picker->setDate(today);
                        m_picker->setSelectedSection(QDateTimeEdit::YearSection);
                    }
                    return false;
            }
        }
        m_calendar->setCurrentPage(today.year(), today.month());
        return false;
    }

private:
    QDateEdit* m_picker;
    QPointer<QCalendarWidget> m_calendar;  // the picker's calendar, when it has one
    const Clock& m_clock;
};

}  // namespace

namespace DatePickers {

void Prepare(QDateEdit* picker, const Clock& clock) {
    picker->setDisplayFormat(kFormat);
    Show(picker, QDate());
    if (!picker->findChild<QObject*>(kStartName, Qt::FindDirectChildrenOnly))
        new EmptyPickerStart(picker, clock);
}

void Show(QDateEdit* picker, const QDate& date) {
    picker->setMinimumDate(EmptyDate());
    // The picker shows this text at its earliest day: a space, so that it looks empty (an empty text
    // would switch the stand-in text off altogether).
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(IsEmptyDate(date) ? EmptyDate() : date);
}

QDate Picked(const QDateEdit* picker) {
    return IsEmpty(picker) ? QDate() : picker->date();
}

bool IsEmpty(const QDateEdit* picker) {
    return IsEmptyDate(picker->date());
}

}  // namespace DatePickers
