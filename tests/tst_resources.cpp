/*
 * Checks the embedded resources and the sound players. Pictures and the animation are loaded from
 * resource paths and compared with fixed pixel sizes. Sounds go through WavSound::Parse, which is
 * also fed WAV bytes built by MakeWav and Format to show that it accepts and rejects the right
 * files. Visual styles are applied to the running QApplication by index and compared by sheet,
 * highlight colour and rendered screenshots. The style tests leave the application in the plain
 * style.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMovie>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtEndian>
#include <QtTest>

#include "app/gui/VisualStyle.h"
#include "data/SoundPlayer.h"
#include "data/WavSound.h"
#include "support/RecordingSoundPlayer.h"

using namespace Qt::StringLiterals;

// The embedded pictures, sounds and style sheets are in the program, with the sizes the windows rely on.
class TestResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot fills a table that QtTest runs its same-named test against, once per row.
    void pictureHasItsSize_data();
    void pictureHasItsSize();
    void loginOutlineIsTransparentOutsideTheControls();
    void sidePictureIsAnimated();
    void loginSoundIsTheSpecifiedFormat();
    void groupSoundIsShort();
    void scanSoundsAreShort_data();
    void scanSoundsAreShort();
    void wavParserAcceptsPaddedExtraChunks();
    void wavParserRejectsMalformedFiles_data();
    void wavParserRejectsMalformedFiles();
    void visualStyleNames();
    void eachVisualStyleHasItsOwnSheet();
    void visualStylesRenderWidgets();
    void pulsePlayerWithoutSoundServerReturnsAtOnce();
    void pulsePlayerReportsUnreadableSounds();
    void recordingPlayerRecords();
};

// Gives an empty array when the file cannot be opened, so callers see a missing resource as an
// empty file.
static QByteArray ResourceBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Stores the value least significant byte first, as RIFF fields are laid out: 400 becomes 90 01 00
// 00.
static QByteArray LittleEndian32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The two-byte form, for the 16-bit fields of the format chunk.
static QByteArray LittleEndian16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A WAV file from its chunks; the RIFF size is computed unless `riffSize` is given.
static QByteArray MakeWav(const QList<QPair<QByteArray, QByteArray>>& chunks, qint64 riffSize = -1) {
    // The RIFF size counts from the form type onward, so "WAVE" is part of the body being
    // measured.
    QByteArray body = "WAVE";
    for (const auto& [id, data] : chunks) {
        // Each chunk is its four-character id, the 32-bit length of its unpadded data, then the
        // data.
        body += id + LittleEndian32(quint32(data.size())) + data;
        // An odd length gets one pad byte that its own size leaves out, so the next chunk starts
        // at an even offset; "abc" takes 4+4+3+1 bytes.
        if (data.size() % 2) body += '\0';
    }
    // An explicit riffSize lets a test write a length that disagrees with the bytes that follow.
    return "RIFF" + LittleEndian32(quint32(riffSize >= 0 ? riffSize : body.size())) + body;
}

// Builds the 16-byte format chunk body: tag, channels, sample rate, byte rate, block align, bits
// per sample.
static QByteArray Format(quint16 format, quint16 channels, quint32 rate, quint16 bits) {
    // Block align is the bytes in one frame: 2 channels of 16 bits give 4, so the byte rate at
    // 22050 Hz is 88200.
    const quint16 align = quint16(channels * bits / 8);
    return LittleEndian16(format) + LittleEndian16(channels) + LittleEndian32(rate) +
           LittleEndian32(rate * align) + LittleEndian16(align) + LittleEndian16(bits);
}

void TestResources::pictureHasItsSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("启动画面") << u":/splash.jpg"_s << QSize(431, 323);
    QTest::newRow("登录背景") << u":/login.jpg"_s << QSize(299, 153);
    QTest::newRow("登录外形") << u":/login-outline.png"_s << QSize(300, 152);
    QTest::newRow("封面") << u":/cover.jpg"_s << QSize(846, 420);
    QTest::newRow("托盘") << u":/tray.png"_s << QSize(16, 16);
    QTest::newRow("程序图标32") << u":/app-32.png"_s << QSize(32, 32);
    QTest::newRow("程序图标48") << u":/app-48.png"_s << QSize(48, 48);
    // Toolbar names are padded to two digits: 0 gives ":/toolbar/00.png" and 12 gives "12.png".
    for (int i = 0; i <= 12; ++i)
        QTest::addRow("工具条 %d", i) << u":/toolbar/%1.png"_s.arg(i, 2, 10, QChar(u'0')) << QSize(16, 16);
    const QStringList menus = {
        u"new-book"_s,    u"new-member"_s,  u"password"_s, u"rental"_s,      u"top-up"_s,  u"book-list"_s,
        u"member-list"_s, u"rental-list"_s, u"profit"_s,   u"reminder"_s,    u"settle"_s,  u"away"_s,
        u"exit"_s,        u"relogin"_s,     u"settings"_s, u"backup"_s,      u"restore"_s, u"help"_s,
        u"about"_s,       u"show"_s,        u"export"_s,   u"day-takings"_s, u"import"_s,  u"labels"_s,
        u"cards"_s,       u"stocktaking"_s};
    for (const QString& name : menus)
        QTest::addRow("菜单 %s", qPrintable(name)) << u":/menu/%1.png"_s.arg(name) << QSize(16, 16);
    // The first roll-up group has items 0 to 3 and the second items 0 to 4, each at 32 by 32.
    for (int item = 0; item < 4; ++item)
        QTest::addRow("卷帘 0-%d", item) << u":/rollup/0-%1.png"_s.arg(item) << QSize(32, 32);
    for (int item = 0; item < 5; ++item)
        QTest::addRow("卷帘 1-%d", item) << u":/rollup/1-%1.png"_s.arg(item) << QSize(32, 32);
    // Row icons are numbered 0 to 8 without padding.
    for (int i = 0; i <= 8; ++i) QTest::addRow("行图标 %d", i) << u":/rows/%1.png"_s.arg(i) << QSize(16, 16);
    QTest::newRow("下拉箭头") << u":/styles/arrow-down.png"_s << QSize(9, 9);
}

void TestResources::pictureHasItsSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // Checking existence first makes a missing resource fail with its path, not as a null image.
    QVERIFY2(QFile(path).exists(), qPrintable(path));
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

void TestResources::loginOutlineIsTransparentOutsideTheControls() {
    const QImage outline(u":/login-outline.png"_s);
    QVERIFY(outline.hasAlphaChannel());
    // The four corners are the last pixels of a 300 by 152 image, so x 299 and y 151.
    for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 151), QPoint(299, 151)})
        QCOMPARE(qAlpha(outline.pixel(corner)), 0);
    // The login controls lie within x 20..280, y 10..145: that area is wholly opaque.
    for (int y = 10; y <= 145; ++y)
        for (int x = 20; x <= 280; ++x)
            if (qAlpha(outline.pixel(x, y)) != 255)
                QFAIL(qPrintable(u"transparent at %1,%2"_s.arg(x).arg(y)));
    // The window is cut to the mask: no half-transparent edge pixels.
    for (int y = 0; y < outline.height(); ++y)
        for (int x = 0; x < outline.width(); ++x) {
            // Alpha may only be fully clear or fully opaque anywhere in the image.
            const int alpha = qAlpha(outline.pixel(x, y));
            QVERIFY(alpha == 0 || alpha == 255);
        }
}

void TestResources::sidePictureIsAnimated() {
    QMovie movie(u":/side.gif"_s);
    QVERIFY(movie.isValid());
    QVERIFY(movie.frameCount() > 1);
    // Jumping to frame 0 makes currentImage hold a decoded frame before its size is read.
    QVERIFY(movie.jumpToFrame(0));
    QCOMPARE(movie.currentImage().size(), QSize(110, 90));
}

void TestResources::loginSoundIsTheSpecifiedFormat() {
    const QByteArray file = ResourceBytes(u":/login.wav"_s);
    QVERIFY(!file.isEmpty());
    QString error;
    const std::optional<WavSound> sound = WavSound::Parse(file, &error);
    QVERIFY2(sound.has_value(), qPrintable(error));
    QCOMPARE(sound->channels, 1);
    QCOMPARE(sound->bitsPerSample, 8);
    QCOMPARE(sound->sampleRate, 7000);
    // At 7000 one-byte mono samples a second, 1.8 to 2.2 seconds is about 12600 to 15400 data
    // bytes.
    QVERIFY(sound->seconds() >= 1.8 && sound->seconds() <= 2.2);
    // The format tag itself says PCM (1).
    QCOMPARE(qFromLittleEndian<quint16>(file.constData() + 20), quint16(1));
}

void TestResources::groupSoundIsShort() {
    // Parse is called here without an error string.
    const std::optional<WavSound> sound = WavSound::Parse(ResourceBytes(u":/group.wav"_s));
    QVERIFY(sound.has_value());
    QVERIFY(sound->seconds() > 0.0 && sound->seconds() < 1.0);
}

// The stock-taking's answers: the player drops a sound asked for while one plays, so each must end well
// before the next scan (about half a second apart with a scanner).
void TestResources::scanSoundsAreShort_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("在架") << u":/scan-ok.wav"_s;
    QTest::newRow("其它回答") << u":/scan-check.wav"_s;
}

void TestResources::scanSoundsAreShort() {
    QFETCH(QString, path);
    QString error;
    const std::optional<WavSound> sound = WavSound::Parse(ResourceBytes(path), &error);
    QVERIFY2(sound.has_value(), qPrintable(error));
    // The upper bound of 0.35 seconds leaves time before a scan about half a second later.
    QVERIFY(sound->seconds() > 0.05 && sound->seconds() <= 0.35);
}

void TestResources::wavParserAcceptsPaddedExtraChunks() {
    // An odd-sized LIST chunk (padded) before the format, then data: the order of chunks is free.
    const QByteArray wav =
        MakeWav({{"LIST", "abc"}, {"fmt ", Format(1, 2, 22050, 16)}, {"data", QByteArray(400, 'x')}});
    QString error;
    const std::optional<WavSound> sound = WavSound::Parse(wav, &error);
    QVERIFY2(sound.has_value(), qPrintable(error));
    QCOMPARE(sound->channels, 2);
    QCOMPARE(sound->sampleRate, 22050);
    // 400 data bytes at a block align of 2 channels × 2 bytes = 4 give 100 frames.
    QCOMPARE(sound->frameCount(), qint64(100));
}

void TestResources::wavParserRejectsMalformedFiles_data() {
    QTest::addColumn<QByteArray>("file");
    const QByteArray login = ResourceBytes(u":/login.wav"_s);
    const QByteArray format = Format(1, 1, 7000, 8);
    // Dropping the last 100 bytes leaves the data chunk claiming more than the file holds.
    QTest::newRow("截短的文件") << login.left(login.size() - 100);
    // 30 bytes end inside the format chunk.
    QTest::newRow("只剩文件头") << login.left(30);
    QTest::newRow("空文件") << QByteArray();
    // A RIFF file whose form type is "AVI " rather than "WAVE".
    QTest::newRow("不是WAV") << QByteArray("RIFF\x10\0\0\0AVI LIST\0\0\0\0", 20);
    QTest::newRow("没有数据块") << MakeWav({{"fmt ", format}});
    QTest::newRow("没有格式块") << MakeWav({{"data", QByteArray(10, 'x')}});
    // A format tag other than 1, here with 32-bit samples.
    QTest::newRow("不是PCM") << MakeWav({{"fmt ", Format(3, 1, 7000, 32)}, {"data", QByteArray(8, 'x')}});
    QTest::newRow("24位") << MakeWav({{"fmt ", Format(1, 1, 7000, 24)}, {"data", QByteArray(9, 'x')}});
    QTest::newRow("六声道") << MakeWav({{"fmt ", Format(1, 6, 7000, 8)}, {"data", QByteArray(12, 'x')}});
    // Cut to 12 bytes, the format chunk lacks block align and bits per sample.
    QTest::newRow("格式块太短") << MakeWav({{"fmt ", format.left(12)}, {"data", QByteArray(8, 'x')}});
    // Removing the last 3 bytes leaves the data chunk's length pointing past the end.
    QTest::newRow("数据块越界") << MakeWav({{"fmt ", format}, {"data", QByteArray(8, 'x')}}).chopped(3);
    // The RIFF length of 1000 is larger than the file.
    QTest::newRow("RIFF长度过大") << MakeWav({{"fmt ", format}, {"data", QByteArray(8, 'x')}}, 1000);
    // 16-bit mono has a block align of 2, so 7 bytes leave half a frame.
    QTest::newRow("半个采样帧") << MakeWav({{"fmt ", Format(1, 1, 22050, 16)}, {"data", QByteArray(7, 'x')}});
    QByteArray wrongAlign = Format(1, 1, 7000, 8);
    // Offset 12 is block align; 2 disagrees with the 1 that mono 8-bit implies.
    qToLittleEndian<quint16>(2, wrongAlign.data() + 12);
    QTest::newRow("块对齐不符") << MakeWav({{"fmt ", wrongAlign}, {"data", QByteArray(8, 'x')}});
}

void TestResources::wavParserRejectsMalformedFiles() {
    QFETCH(QByteArray, file);
    QString error;
    // A rejection has to come with a message, not only an empty result.
    QVERIFY(!WavSound::Parse(file, &error).has_value());
    QVERIFY(!error.isEmpty());
}

void TestResources::visualStyleNames() {
    QCOMPARE(VisualStyleNames(), (QStringList{u"无 风 格"_s, u"蓝色风格"_s, u"绿色风格"_s, u"银色风格"_s}));
}

void TestResources::eachVisualStyleHasItsOwnSheet() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QStringList sheets;
    QList<QColor> highlights;
    // Indices 0 to 3 are the four named styles, in the order VisualStyleNames gives.
    for (int index = 0; index <= 3; ++index) {
        ApplyVisualStyle(*app, index);
        // The plain style also switches the widget style to Fusion.
        if (index == 0) QCOMPARE(app->style()->name().toLower(), u"fusion"_s);
        QCOMPARE(app->styleSheet(), VisualStyleSheet(index));
        sheets.append(app->styleSheet());
        highlights.append(QApplication::palette().color(QPalette::Highlight));
    }
    QVERIFY(sheets[0].isEmpty());
    // Every styled sheet is non-empty and differs from each earlier one in both sheet and
    // highlight colour.
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(!sheets[i].isEmpty());
        for (int j = 0; j < i; ++j) {
            QVERIFY(sheets[i] != sheets[j]);
            QVERIFY(highlights[i] != highlights[j]);
        }
    }
    // The loop ended on index 3, so the palette still holds that style's colour.
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(u"#5B6B7F"_s));  // silver's own
    // Out-of-range indices fall back to the plain style: empty sheet, Fusion, and the highlight of
    // index 0.
    for (const int other : {-1, 4, 99}) {
        ApplyVisualStyle(*app, other);
        QVERIFY(app->styleSheet().isEmpty());
        QCOMPARE(app->style()->name().toLower(), u"fusion"_s);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), highlights[0]);
    }
}

void TestResources::visualStylesRenderWidgets() {
    // A small main window with the kinds of widgets the sheets style; a sheet that Qt cannot parse, or a
    // property it does not know, is reported as a warning.
    QTest::failOnWarning(QRegularExpression(u"(?i)(style ?sheet|unknown property|could not parse)"_s));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QMainWindow window;
    window.menuBar()
        ->addMenu(u"日常操作(&F)"_s)
        ->addAction(QIcon(u":/menu/new-book.png"_s), u"新书入库(&S)"_s);
    QToolBar* toolBar = window.addToolBar(u"工具条1"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(QIcon(u":/toolbar/00.png"_s), u"新书入库"_s);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* box = new QToolBox;
    auto* button = new QToolButton;
    button->setIcon(QIcon(u":/rollup/0-0.png"_s));
    button->setIconSize(QSize(32, 32));
    box->addItem(button, u"日常操作"_s);
    box->addItem(new QLabel(u"统计信息"_s), u"统计信息"_s);
    layout->addWidget(box);
    auto* list = new QTreeWidget;
    list->setHeaderLabels({u"编号"_s, u"书名"_s});
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{u"1"_s, u"三国演义"_s}));
    layout->addWidget(list);
    auto* group = new QGroupBox(u"会员信息"_s);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLineEdit(u"B0001"_s));
    auto* combo = new QComboBox;
    combo->addItems({u"书店老板"_s, u"书店员工"_s});
    groupLayout->addWidget(combo);
    auto* date = new QDateEdit(QDate(2005, 3, 7));
    date->setCalendarPopup(true);
    groupLayout->addWidget(date);
    groupLayout->addWidget(new QDateEdit(QDate(2005, 3, 7)));
    groupLayout->addWidget(new QPushButton(u"确 定"_s));
    layout->addWidget(group);
    window.setCentralWidget(central);
    window.statusBar()->addWidget(new QLabel(u"操作员：书店老板"_s));
    window.resize(500, 420);
    QList<QImage> shots;
    for (int index = 0; index <= 3; ++index) {
        ApplyVisualStyle(*app, index);
        // Shown after each style change, so the grab reflects the sheet just applied.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        shots.append(window.grab().toImage());
        QVERIFY(!shots.last().isNull());
    }
    // Each styled screenshot has to differ from the plain one.
    for (int i = 1; i <= 3; ++i) QVERIFY(shots[i] != shots[0]);
    // Back to the plain style so later tests start unstyled.
    ApplyVisualStyle(*app, 0);
}

void TestResources::pulsePlayerWithoutSoundServerReturnsAtOnce() {
    // Without PulseAudio support the player makes no sound, so this test has nothing to check.
    if (!PulseSoundPlayer::isAvailable()) QSKIP("built without libpulse-simple: the player is silent");
    // A sound server that does not exist: the connection fails at once and the sound is skipped.
    qputenv("PULSE_SERVER", "unix:/nonexistent/qinglan-test/native");
    {
        // The player lives in its own scope so its destructor runs while a sound may still be
        // queued.
        PulseSoundPlayer player;
        player.play(u":/login.wav"_s);
        player.play(u":/group.wav"_s);  // dropped or played after; either way no error and no hang
        // Reaching idle within 30 seconds shows the failed connection does not hang the player.
        QVERIFY(player.waitForIdle(30000));
        QVERIFY(!player.lastError().isEmpty());
        // A third call just before destruction checks that teardown waits for pending work.
        player.play(u":/login.wav"_s);
    }  // destroyed while a sound may still be on its way: joins cleanly
    // Clearing the variable keeps the fake server out of later tests.
    qunsetenv("PULSE_SERVER");
}

void TestResources::pulsePlayerReportsUnreadableSounds() {
    PulseSoundPlayer player;
    player.play(u":/no-such-sound.wav"_s);
    // The message naming the missing path is there right after play returns, with no wait.
    QVERIFY(player.lastError().contains(u"no-such-sound"_s));
    QTemporaryFile broken;
    QVERIFY(broken.open());
    // The first 500 bytes of a valid WAV form a truncated file that parsing rejects.
    broken.write(ResourceBytes(u":/login.wav"_s).left(500));
    broken.close();
    player.play(broken.fileName());
    QVERIFY(player.lastError().contains(broken.fileName()));
    QVERIFY(player.waitForIdle(1000));
    SilentSoundPlayer silent;
    // SilentSoundPlayer is only called; the test passes if play returns without failing.
    silent.play(u":/login.wav"_s);
}

void TestResources::recordingPlayerRecords() {
    RecordingSoundPlayer player;
    SoundPlayer& seam = player;
    // Calls go through the SoundPlayer base so the recording subclass is reached by the same call
    // code uses.
    seam.play(u":/login.wav"_s);
    seam.play(u":/group.wav"_s);
    seam.play(u":/group.wav"_s);
    // played keeps every call in order, duplicates included, and count tallies them.
    QCOMPARE(player.played(), (QStringList{u":/login.wav"_s, u":/group.wav"_s, u":/group.wav"_s}));
    QCOMPARE(player.count(u":/group.wav"_s), 2);
}

// QTEST_MAIN creates the application object that the style tests cast to QApplication.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
