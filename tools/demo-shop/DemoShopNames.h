#pragma once

#include <QRandomGenerator>
#include <QString>

// Made-up texts for a demonstration shop: titles, people's names, authors, addresses. Drawn from
// small pools of common characters and words, so that pinyin searches find many matches.
class DemoShopNames {
public:
    explicit DemoShopNames(QRandomGenerator& random) : m_random(random) {}

    QString personName();
    // A title, and how many volumes its series has (1 for a single book).
    QString title(int* volumes);
    QString edition();
    QString shelf();
    QString remark();
    QString phone();
    QString document();
    QString address();

    static QStringList bookTypes();

private:
    int below(int n) { return int(m_random.bounded(n)); }
    QRandomGenerator& m_random;
};
