#include "data/Schema.h"

#include <QScopeGuard>

#include "data/Database.h"
#include "data/TextGrams.h"

namespace Schema {
namespace {

// Key and searched text columns ignore letter case in = and in the indexes; LIKE ignores it anyway.
const char* const kTables[] = {
    R"(CREATE TABLE tsk (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        tsid TEXT NOT NULL COLLATE NOCASE,
        sm TEXT COLLATE NOCASE,
        smpy TEXT COLLATE NOCASE,
        rkrq DATE,
        bb TEXT COLLATE NOCASE,
        lx TEXT COLLATE NOCASE,
        zj REAL,
        dj REAL,
        bjcs INTEGER NOT NULL DEFAULT 0,
        zz TEXT COLLATE NOCASE,
        wz TEXT COLLATE NOCASE,
        bz TEXT COLLATE NOCASE,
        cjh TEXT NOT NULL DEFAULT '在库' COLLATE NOCASE))",
    R"(CREATE TABLE hyk (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        hyid TEXT NOT NULL COLLATE NOCASE,
        hyxm TEXT COLLATE NOCASE,
        xmpy TEXT COLLATE NOCASE,
        hyxb TEXT COLLATE NOCASE,
        hylx TEXT COLLATE NOCASE,
        zfje REAL NOT NULL DEFAULT 0,
        jsbs INTEGER NOT NULL DEFAULT 0,
        djrq DATE,
        lxhm TEXT COLLATE NOCASE,
        yxzj TEXT COLLATE NOCASE,
        lxdz TEXT COLLATE NOCASE))",
    R"(CREATE TABLE zjk (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        hyid TEXT NOT NULL COLLATE NOCASE,
        tsid TEXT NOT NULL COLLATE NOCASE,
        rzj REAL,
        jsrq DATE,
        hsrq DATE,
        zjts INTEGER,
        hjzj REAL,
        bsyj REAL,
        hf TEXT NOT NULL DEFAULT '未还' COLLATE NOCASE,
        qf TEXT NOT NULL DEFAULT '未清' COLLATE NOCASE,
        xjs TEXT COLLATE NOCASE))",
    R"(CREATE TABLE tslx (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        bh TEXT,
        mc TEXT COLLATE NOCASE))",
    R"(CREATE TABLE yfk (
        id INTEGER PRIMARY KEY,
        yfm TEXT NOT NULL,
        yfmm TEXT NOT NULL DEFAULT ''))",
    R"(CREATE TABLE zsx (
        id INTEGER PRIMARY KEY,
        ye REAL NOT NULL DEFAULT 0))",
    R"(CREATE TABLE [窗口设置] (
        [标题] TEXT,
        [列宽] INTEGER,
        [对齐] INTEGER,
        [图片索引] INTEGER,
        [位置] INTEGER,
        [显示否] INTEGER,
        [类型] INTEGER))",
};

// Since version 2: one row for every change of a member's account (hyk.zfje), written in the
// transaction of the change. sj is the time as ISO text (yyyy-MM-dd HH:mm:ss), lb the kind (开户,
// 充值, 退钱, 扣租, 修改), je the amount added to the balance (negative when taken from it), ye the
// balance after the change.
const char* const kAccountTrailTable = R"(CREATE TABLE zhmx (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        sj TEXT NOT NULL,
        hyid TEXT NOT NULL COLLATE NOCASE,
        czy TEXT COLLATE NOCASE,
        lb TEXT NOT NULL COLLATE NOCASE,
        je REAL NOT NULL,
        ye REAL NOT NULL))";

// Since version 3: one row for every settlement of the books (帐簿清算) and, in the same transaction, the
// paid-up rentals it took out of zjk, kept with its id. sj is the time as ISO text, czy the operator, je the
// settled amount (the sum of the rents), bs the number of rentals; zjkls holds the columns of zjk, the
// rental's own id included, and qsid, the settlement's id.
const char* const kSettlementTables[] = {
    R"(CREATE TABLE zbqs (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        sj TEXT NOT NULL,
        czy TEXT COLLATE NOCASE,
        je REAL NOT NULL,
        bs INTEGER NOT NULL))",
    R"(CREATE TABLE zjkls (
        id INTEGER PRIMARY KEY,
        hyid TEXT NOT NULL COLLATE NOCASE,
        tsid TEXT NOT NULL COLLATE NOCASE,
        rzj REAL,
        jsrq DATE,
        hsrq DATE,
        zjts INTEGER,
        hjzj REAL,
        bsyj REAL,
        hf TEXT NOT NULL DEFAULT '未还' COLLATE NOCASE,
        qf TEXT NOT NULL DEFAULT '未清' COLLATE NOCASE,
        xjs TEXT COLLATE NOCASE,
        qsid INTEGER NOT NULL REFERENCES zbqs(id)))",
};

// Since version 4: what the lists count and page through without walking every rental. zjtj holds the
// number of rentals (bs) of each return and payment state (hf, qf), compared as zjk compares them; qsts
// and qshy hold every book and member number that rentals may hold without the book or member existing
// (a deleted or renumbered record, or a rental written with an unknown number): a superset, checked
// against tsk and hyk where it is read. Triggers keep all three in step with every write, in the
// writer's own transaction.
const char* const kListTables[] = {
    R"(CREATE TABLE zjtj (
        hf TEXT NOT NULL COLLATE NOCASE,
        qf TEXT NOT NULL COLLATE NOCASE,
        bs INTEGER NOT NULL DEFAULT 0,
        UNIQUE (hf, qf)))",
    R"(CREATE TABLE qsts (tsid TEXT NOT NULL COLLATE NOCASE PRIMARY KEY))",
    R"(CREATE TABLE qshy (hyid TEXT NOT NULL COLLATE NOCASE PRIMARY KEY))",
};

// Since version 5: the till journal (收银流水), one row for every sum of money the counter takes or hands
// back or leaves owing, written by the lending and the return in their own transaction. sj is the time as
// ISO text (yyyy-MM-dd HH:mm:ss), czy the operator, zjid the rental's id, lb the kind (收押金, 退押金,
// 现金租金, 帐户租金, 欠租, 现金还欠, 帐户还欠), je the amount, never below 0: the kind tells its way.
const char* const kTillJournalTable = R"(CREATE TABLE syls (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        sj TEXT NOT NULL,
        czy TEXT,
        hyid TEXT COLLATE NOCASE,
        zjid INTEGER,
        lb TEXT NOT NULL,
        je REAL NOT NULL))";

// Since version 6: the stock-takings (盘点). pd holds one row for each: its start and end (kssj, jssj, ISO
// text; jssj empty while it is open), the operator who started it (czy) and what it counts: a book type
// (lx), a shelf location (wz) and a range of book numbers from qsbh to zzbh, each empty when not limited.
// pdjl holds what happened in it, one row each, never changed afterwards: every scan with its result word
// (jg: 在架, 应在外, 已丢失, 位置不对, 重复扫描, 无此书), a copy marked lost from the missing list (记丢失,
// with its operator czy) and, when it is finished, each copy still missing (未找到). tsid is the copy's
// number as stored (as typed when no copy has it), sj the time as ISO text, bz what the scan's answer said
// besides its word (the member who has the copy out, which part of the range the copy is outside …).
const char* const kStockTakingTables[] = {
    R"(CREATE TABLE pd (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        kssj TEXT NOT NULL,
        jssj TEXT,
        czy TEXT COLLATE NOCASE,
        lx TEXT COLLATE NOCASE,
        wz TEXT COLLATE NOCASE,
        qsbh TEXT COLLATE NOCASE,
        zzbh TEXT COLLATE NOCASE))",
    R"(CREATE TABLE pdjl (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        pdid INTEGER NOT NULL REFERENCES pd(id),
        tsid TEXT NOT NULL COLLATE NOCASE,
        sj TEXT NOT NULL,
        jg TEXT NOT NULL,
        bz TEXT,
        czy TEXT COLLATE NOCASE))",
};

// Since version 8: the number of books in each state (tstj: cjh and bs) and of members of each level
// (hytj: hylx and rs), one row per word stored, compared as tsk and hyk compare it (letter case aside), a
// level left empty in a row of its own; a word no longer stored keeps its row with a count of 0. Triggers
// keep both in step with every insert, delete and change of the word, in the writer's own transaction, so
// that the counts of the book and member lists and of their filters never walk the records.
const char* const kKeptCountTables[] = {
    R"(CREATE TABLE tstj (
        cjh TEXT COLLATE NOCASE,
        bs INTEGER NOT NULL DEFAULT 0,
        UNIQUE (cjh)))",
    R"(CREATE TABLE hytj (
        hylx TEXT COLLATE NOCASE,
        rs INTEGER NOT NULL DEFAULT 0,
        UNIQUE (hylx)))",
};

// Filled from the records there. GROUP BY groups as the column compares (letter case aside) and keeps the
// empty level as one group; IS is = that also finds the empty level.
const char* const kKeptCountFills[] = {
    "INSERT INTO tstj (cjh, bs) SELECT cjh, COUNT(*) FROM tsk GROUP BY cjh",
    "INSERT INTO hytj (hylx, rs) SELECT hylx, COUNT(*) FROM hyk GROUP BY hylx",
};

const char* const kKeptCountTriggers[] = {
    R"(CREATE TRIGGER tsk_tstj_insert AFTER INSERT ON tsk BEGIN
        INSERT INTO tstj (cjh, bs) SELECT NEW.cjh, 0 WHERE NOT EXISTS (SELECT 1 FROM tstj WHERE cjh IS NEW.cjh);
        UPDATE tstj SET bs = bs + 1 WHERE cjh IS NEW.cjh;
        END)",
    R"(CREATE TRIGGER tsk_tstj_delete AFTER DELETE ON tsk BEGIN
        UPDATE tstj SET bs = bs - 1 WHERE cjh IS OLD.cjh;
        END)",
    R"(CREATE TRIGGER tsk_tstj_update AFTER UPDATE OF cjh ON tsk WHEN OLD.cjh IS NOT NEW.cjh BEGIN
        UPDATE tstj SET bs = bs - 1 WHERE cjh IS OLD.cjh;
        INSERT INTO tstj (cjh, bs) SELECT NEW.cjh, 0 WHERE NOT EXISTS (SELECT 1 FROM tstj WHERE cjh IS NEW.cjh);
        UPDATE tstj SET bs = bs + 1 WHERE cjh IS NEW.cjh;
        END)",
    R"(CREATE TRIGGER hyk_hytj_insert AFTER INSERT ON hyk BEGIN
        INSERT INTO hytj (hylx, rs) SELECT NEW.hylx, 0 WHERE NOT EXISTS (SELECT 1 FROM hytj WHERE hylx IS NEW.hylx);
        UPDATE hytj SET rs = rs + 1 WHERE hylx IS NEW.hylx;
        END)",
    R"(CREATE TRIGGER hyk_hytj_delete AFTER DELETE ON hyk BEGIN
        UPDATE hytj SET rs = rs - 1 WHERE hylx IS OLD.hylx;
        END)",
    R"(CREATE TRIGGER hyk_hytj_update AFTER UPDATE OF hylx ON hyk WHEN OLD.hylx IS NOT NEW.hylx BEGIN
        UPDATE hytj SET rs = rs - 1 WHERE hylx IS OLD.hylx;
        INSERT INTO hytj (hylx, rs) SELECT NEW.hylx, 0 WHERE NOT EXISTS (SELECT 1 FROM hytj WHERE hylx IS NEW.hylx);
        UPDATE hytj SET rs = rs + 1 WHERE hylx IS NEW.hylx;
        END)",
};

// Filled from the rows already there when the tables are new.
const char* const kListTableFills[] = {
    "INSERT INTO zjtj (hf, qf, bs) SELECT hf, qf, COUNT(*) FROM zjk GROUP BY hf, qf",
    "INSERT OR IGNORE INTO qsts (tsid) SELECT tsid FROM (SELECT DISTINCT tsid FROM zjk) AS lent "
    "WHERE NOT EXISTS (SELECT 1 FROM tsk WHERE tsk.tsid = lent.tsid)",
    "INSERT OR IGNORE INTO qshy (hyid) SELECT hyid FROM (SELECT DISTINCT hyid FROM zjk) AS borrowers "
    "WHERE NOT EXISTS (SELECT 1 FROM hyk WHERE hyk.hyid = borrowers.hyid)",
};

const char* const kListTriggers[] = {
    R"(CREATE TRIGGER zjk_zjtj_insert AFTER INSERT ON zjk BEGIN
        INSERT OR IGNORE INTO zjtj (hf, qf, bs) VALUES (NEW.hf, NEW.qf, 0);
        UPDATE zjtj SET bs = bs + 1 WHERE hf = NEW.hf AND qf = NEW.qf;
        INSERT OR IGNORE INTO qsts (tsid) SELECT NEW.tsid WHERE NOT EXISTS (SELECT 1 FROM tsk WHERE tsid = NEW.tsid);
        INSERT OR IGNORE INTO qshy (hyid) SELECT NEW.hyid WHERE NOT EXISTS (SELECT 1 FROM hyk WHERE hyid = NEW.hyid);
        END)",
    R"(CREATE TRIGGER zjk_zjtj_delete AFTER DELETE ON zjk BEGIN
        UPDATE zjtj SET bs = bs - 1 WHERE hf = OLD.hf AND qf = OLD.qf;
        END)",
    R"(CREATE TRIGGER zjk_zjtj_update AFTER UPDATE OF hf, qf ON zjk BEGIN
        UPDATE zjtj SET bs = bs - 1 WHERE hf = OLD.hf AND qf = OLD.qf;
        INSERT OR IGNORE INTO zjtj (hf, qf, bs) VALUES (NEW.hf, NEW.qf, 0);
        UPDATE zjtj SET bs = bs + 1 WHERE hf = NEW.hf AND qf = NEW.qf;
        END)",
    R"(CREATE TRIGGER zjk_numbers_update AFTER UPDATE OF hyid, tsid ON zjk BEGIN
        INSERT OR IGNORE INTO qsts (tsid) SELECT NEW.tsid WHERE NOT EXISTS (SELECT 1 FROM tsk WHERE tsid = NEW.tsid);
        INSERT OR IGNORE INTO qshy (hyid) SELECT NEW.hyid WHERE NOT EXISTS (SELECT 1 FROM hyk WHERE hyid = NEW.hyid);
        END)",
    R"(CREATE TRIGGER tsk_qsts_delete AFTER DELETE ON tsk BEGIN
        INSERT OR IGNORE INTO qsts (tsid) VALUES (OLD.tsid);
        END)",
    R"(CREATE TRIGGER tsk_qsts_update AFTER UPDATE OF tsid ON tsk BEGIN
        INSERT OR IGNORE INTO qsts (tsid) VALUES (OLD.tsid);
        END)",
    R"(CREATE TRIGGER hyk_qshy_delete AFTER DELETE ON hyk BEGIN
        INSERT OR IGNORE INTO qshy (hyid) VALUES (OLD.hyid);
        END)",
    R"(CREATE TRIGGER hyk_qshy_update AFTER UPDATE OF hyid ON hyk BEGIN
        INSERT OR IGNORE INTO qshy (hyid) VALUES (OLD.hyid);
        END)",
};

// Every look-up the windows make: one copy or member by its number, a member's unpaid rentals,
// rentals still out by date, a copy's rentals, the counts and filters of the lists, the rankings, a
// member's account trail.
const char* const kIndexes[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS tsk_tsid ON tsk(tsid)",
    "CREATE UNIQUE INDEX IF NOT EXISTS hyk_hyid ON hyk(hyid)",
    "CREATE INDEX IF NOT EXISTS zjk_hyid_qf ON zjk(hyid, qf)",
    "CREATE INDEX IF NOT EXISTS zjk_hf_jsrq ON zjk(hf, jsrq)",
    "CREATE INDEX IF NOT EXISTS zjk_tsid ON zjk(tsid)",
    "CREATE INDEX IF NOT EXISTS zjk_qf ON zjk(qf)",
    "CREATE INDEX IF NOT EXISTS tsk_cjh ON tsk(cjh)",
    "CREATE INDEX IF NOT EXISTS tsk_rkrq ON tsk(rkrq)",
    "CREATE INDEX IF NOT EXISTS tsk_bjcs ON tsk(bjcs)",
    "CREATE INDEX IF NOT EXISTS tsk_lx ON tsk(lx)",
    "CREATE INDEX IF NOT EXISTS hyk_jsbs ON hyk(jsbs)",
    "CREATE INDEX IF NOT EXISTS hyk_hylx ON hyk(hylx)",
    "CREATE INDEX IF NOT EXISTS hyk_djrq ON hyk(djrq)",
    "CREATE INDEX IF NOT EXISTS window_columns ON [窗口设置]([类型], [位置])",
    "CREATE INDEX IF NOT EXISTS zhmx_hyid_sj ON zhmx(hyid, sj)",
    "CREATE INDEX IF NOT EXISTS zjkls_qsid ON zjkls(qsid)",
    // Since version 4: a member's rentals by day (the same-day counts of the billing period), and the
    // rental filters paged by record number over the filter's index alone.
    "CREATE INDEX IF NOT EXISTS zjk_hyid_jsrq ON zjk(hyid, jsrq, xjs)",
    "CREATE INDEX IF NOT EXISTS zjk_hf ON zjk(hf)",
    "CREATE INDEX IF NOT EXISTS zjk_qf_hf ON zjk(qf, hf)",
    "CREATE INDEX IF NOT EXISTS zjk_id ON zjk(id)",
    // Since version 4: the side search of the rental list by title reads the titles and numbers alone.
    "CREATE INDEX IF NOT EXISTS tsk_sm_tsid ON tsk(sm, tsid)",
    // Since version 5: the day's takings read the till journal and the account trail by time.
    "CREATE INDEX IF NOT EXISTS syls_sj ON syls(sj)",
    "CREATE INDEX IF NOT EXISTS zhmx_sj ON zhmx(sj)",
    // Since version 6: a scan finds the copy's earlier scans of the stock-taking, and the missing list
    // whether a copy was scanned, from the index alone; the missing list reads the numbers of the copies in
    // stock (of a range) in order from an index, and a shelf's copies alone; the last rental of a missing
    // copy is found in the archive too.
    "CREATE INDEX IF NOT EXISTS pdjl_pdid_tsid ON pdjl(pdid, tsid, jg)",
    "CREATE INDEX IF NOT EXISTS tsk_cjh_tsid ON tsk(cjh, tsid)",
    "CREATE INDEX IF NOT EXISTS tsk_wz ON tsk(wz)",
    "CREATE INDEX IF NOT EXISTS zjkls_tsid ON zjkls(tsid)",
    // Since version 7: the counter's look-up reads a member's unpaid rentals with every field its list
    // shows from one index of the unpaid rentals alone (a few pages for thousands of rows, where each
    // row of zjk lies on a page of its own), and the title of each from an index of the books by number.
    "CREATE INDEX IF NOT EXISTS zjk_hyid_unpaid ON zjk(hyid, qf, hf, jsrq, xjs, tsid, rzj, bsyj, zjts, hjzj) "
    "WHERE qf = '未清'",
    "CREATE INDEX IF NOT EXISTS tsk_tsid_sm ON tsk(tsid, sm)",
};

struct Column {
    const char* title;
    int width;
    int alignment;  // 0 left, 1 right, 2 centred
};

// The columns of the three lists, one per field of each list's statement, in its order.
const Column kBookColumns[] = {
    {"序号", 56, 1},     {"图书编号", 90, 0}, {"书名", 180, 0},  {"书名拼音", 80, 0}, {"入库时间", 112, 2},
    {"图书版本", 90, 0}, {"图书类型", 80, 0}, {"日租金", 60, 1}, {"图书单价", 70, 1}, {"出借次数", 70, 1},
    {"图书作者", 90, 0}, {"书架位置", 70, 0}, {"备注", 120, 0},  {"状态", 50, 2},
};
const Column kMemberColumns[] = {
    {"序号", 56, 1},      {"会员编号", 90, 0},  {"姓名", 80, 0},      {"姓名拼音", 70, 0},
    {"性别", 44, 2},      {"会员类型", 80, 2},  {"帐户金额", 80, 1},  {"借书本数", 70, 1},
    {"登记日期", 112, 2}, {"联系号码", 110, 0}, {"有效证件", 150, 0}, {"联系地址", 200, 0},
};
const Column kRentalColumns[] = {
    {"会员编号", 90, 0},  {"姓名", 80, 0},      {"会员类型", 80, 2}, {"图书编号", 90, 0}, {"书名", 180, 0},
    {"借书日期", 112, 2}, {"还书日期", 112, 2}, {"租借天数", 70, 1}, {"日租金", 60, 1},   {"合计金额", 70, 1},
    {"本书押金", 70, 1},  {"还否", 44, 2},      {"清否", 44, 2},
};

bool run(Database& db, const QString& sql, const QVariantList& params, QString* error) {
    if (db.Execute(sql, params)) return true;
    if (error) *error = db.lastError();
    return false;
}

template <size_t N>
bool insertColumns(Database& db, const Column (&columns)[N], int kind, QString* error) {
    int position = 1;
    for (const Column& c : columns) {
        if (!run(db,
                 QStringLiteral(
                     "INSERT INTO [窗口设置] ([标题], [列宽], [对齐], [图片索引], [位置], [显示否], [类型]) "
                     "VALUES (?, ?, ?, -1, ?, 1, ?)"),
                 {QString::fromUtf8(c.title), c.width, c.alignment, position++, kind}, error))
            return false;
    }
    return true;
}

bool createSettlementTables(Database& db, QString* error) {
    for (const char* sql : kSettlementTables) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    return true;
}

// The list's counting tables, filled from the rows there, and the triggers that keep them in step.
bool createListTables(Database& db, QString* error) {
    for (const char* sql : kListTables) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    for (const char* sql : kListTableFills) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    for (const char* sql : kListTriggers) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    return true;
}

bool createStockTakingTables(Database& db, QString* error) {
    for (const char* sql : kStockTakingTables) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    return true;
}

// The kept counts of the books and members, filled from the records there, and the triggers that keep them
// in step.
bool createKeptCounts(Database& db, QString* error) {
    for (const char* sql : kKeptCountTables) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    for (const char* sql : kKeptCountFills) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    for (const char* sql : kKeptCountTriggers) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    return true;
}

// Since version 9: the search index of the searched texts of books and members (data/TextGrams.h), filled
// from the records there, and the triggers that keep it in step.
bool createSearchIndex(Database& db, QString* error) {
    for (const QString& sql : TextGrams::CreateStatements() + TextGrams::FillStatements()) {
        if (!run(db, sql, {}, error)) return false;
    }
    return true;
}

bool createIndexes(Database& db, QString* error) {
    for (const char* sql : kIndexes) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    return true;
}

}  // namespace

QStringList TableNames(int version) {
    QStringList names{QStringLiteral("tsk"),     QStringLiteral("hyk"), QStringLiteral("zjk"),
                      QStringLiteral("tslx"),    QStringLiteral("yfk"), QStringLiteral("zsx"),
                      QStringLiteral("窗口设置")};
    if (version >= 2) names << QStringLiteral("zhmx");
    if (version >= 3) names << QStringLiteral("zbqs") << QStringLiteral("zjkls");
    if (version >= 4) names << QStringLiteral("zjtj") << QStringLiteral("qsts") << QStringLiteral("qshy");
    if (version >= 5) names << QStringLiteral("syls");
    if (version >= 6) names << QStringLiteral("pd") << QStringLiteral("pdjl");
    if (version >= 8) names << QStringLiteral("tstj") << QStringLiteral("hytj");
    if (version >= 9) names << QStringLiteral("sywz") << QStringLiteral("tssy") << QStringLiteral("hysy");
    return names;
}

bool Create(Database& db, QString* error) {
    TransactionGuard transaction(db);
    if (!transaction.started()) {
        if (error) *error = db.lastError();
        return false;
    }
    for (const char* sql : kTables) {
        if (!run(db, QString::fromUtf8(sql), {}, error)) return false;
    }
    if (!run(db, QString::fromUtf8(kAccountTrailTable), {}, error) || !createSettlementTables(db, error) ||
        !createListTables(db, error) || !run(db, QString::fromUtf8(kTillJournalTable), {}, error) ||
        !createStockTakingTables(db, error) || !createKeptCounts(db, error) ||
        !createSearchIndex(db, error) || !createIndexes(db, error))
        return false;
    if (!run(
            db,
            QStringLiteral("INSERT INTO yfk (id, yfm, yfmm) VALUES (1, '书店老板', ''), (2, '书店员工', '')"),
            {}, error) ||
        !run(db, QStringLiteral("INSERT INTO zsx (id, ye) VALUES (1, 0)"), {}, error) ||
        !insertColumns(db, kBookColumns, 1, error) || !insertColumns(db, kMemberColumns, 2, error) ||
        !insertColumns(db, kRentalColumns, 3, error) ||
        !run(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion), {}, error))
        return false;
    if (!transaction.commit()) {
        if (error) *error = db.lastError();
        return false;
    }
    return true;
}

bool Check(Database& db, QString* error) {
    // The key is only tried at the first read: a wrong password or a file that is no database
    // fails here.
    ResultSet tables = db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    if (!tables.ok()) {
        if (error) *error = db.lastError();
        return false;
    }
    const ResultSet stamp = db.Query(QStringLiteral("PRAGMA user_version"));
    if (!stamp.ok()) {
        if (error) *error = db.lastError();
        return false;
    }
    const int version = stamp.ReadField(1).toInt();
    if (version > kVersion) {
        if (error) *error = QStringLiteral("the file was written by a newer version of the program");
        return false;
    }
    QStringList present;
    for (; !tables.AtEnd(); tables.MoveNext()) present << tables.ReadField(1).toString();
    for (const QString& name : TableNames(version)) {
        if (!present.contains(name, Qt::CaseInsensitive)) {
            if (error) *error = QStringLiteral("the table %1 is missing").arg(name);
            return false;
        }
    }
    return true;
}

bool Migrate(Database& db, QString* error) {
    const ResultSet stamp = db.Query(QStringLiteral("PRAGMA user_version"));
    if (!stamp.ok()) {
        if (error) *error = db.lastError();
        return false;
    }
    const int version = stamp.ReadField(1).toInt();
    if (version >= kVersion) return true;
    // A new index sorts every row of its table. The library keeps temporary data in memory, and then
    // sorts the whole table there (about 200 MB for the books' index of a shop of two million books);
    // with temporary files it sorts in parts of the page cache's size and merges them from disk. Set
    // before anything temporary exists on this connection, and set back after.
    db.Execute(QStringLiteral("PRAGMA temp_store = FILE"));
    const auto inMemoryAgain =
        qScopeGuard([&] { db.Execute(QStringLiteral("PRAGMA temp_store = DEFAULT")); });
    // Every step and the new stamp in one transaction: a step that fails leaves the file as it was.
    TransactionGuard transaction(db);
    if (!transaction.started()) {
        if (error) *error = db.lastError();
        return false;
    }
    if (version < 2 && !run(db, QString::fromUtf8(kAccountTrailTable), {}, error)) return false;
    if (version < 3 && !createSettlementTables(db, error)) return false;
    if (version < 4 && !createListTables(db, error)) return false;
    if (version < 5 && !run(db, QString::fromUtf8(kTillJournalTable), {}, error)) return false;
    if (version < 6 && !createStockTakingTables(db, error)) return false;
    if (version < 8 && !createKeptCounts(db, error)) return false;
    if (version < 9 && !createSearchIndex(db, error)) return false;
    if (!createIndexes(db, error) ||
        !run(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion), {}, error))
        return false;
    if (!transaction.commit()) {
        if (error) *error = db.lastError();
        return false;
    }
    return true;
}

}  // namespace Schema
