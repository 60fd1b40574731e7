#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// The four visual styles of `系统`/`界面` (Parts 1.2, 2.1, 7.3), in their order: 0 "无 风 格" (plain
// Fusion), 1 "蓝色风格", 2 "绿色风格", 3 "银色风格". Each of 1..3 is a style sheet (":/styles/*.qss")
// on top of Fusion, with the application palette that its first line names.
QStringList VisualStyleNames();

// Applies style `index` to every window of the program; any index outside 1..3 is plain.
void ApplyVisualStyle(QApplication& app, int index);

// The style sheet of style `index` (empty for plain); what ApplyVisualStyle sets.
QString VisualStyleSheet(int index);
