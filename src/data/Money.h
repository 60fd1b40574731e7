#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>

// An amount of money in whole cents (分). Amounts enter as text or as a number read from the database,
// are rounded to the cent once there, and are added and compared as whole numbers from then on: ten
// rents of 0.10 make 1.00 exactly.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money FromCents(qint64 cents) { return Money(cents); }
    // Rounded to the cent as RoundToCent rounds (half away from zero); NaN and infinities give 0.
    static Money FromNumber(double value);
    // The leading number of the text as NumberFromText reads it, rounded to the cent.
    static Money FromText(const QString& text);

    constexpr qint64 cents() const { return m_cents; }
    // The amount as a number, for a statement's bound value or for arithmetic with a rate.
    double toDouble() const { return double(m_cents) / 100.0; }
    // Without trailing zeros, as a cell shows a stored number: 1.5, 2, 0.05, -3.
    QString plainText() const;
    // With exactly two decimals: 1.50, 2.00, -0.05.
    QString twoDecimalText() const;

    constexpr Money& operator+=(Money other) {
        m_cents += other.m_cents;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        m_cents -= other.m_cents;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr Money operator-(Money a) { return Money(-a.m_cents); }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};
