/*
 * Produces random Chinese personal names, book titles, editions, shelf marks, remarks, phone and
 * document numbers and addresses for the demonstration shop. Each method draws through below()
 * from the generator given to the constructor, so the sequence of calls decides the output. The
 * word pools are function-local statics, split from space-separated lists once on first use.
 */
#include "demo-shop/DemoShopNames.h"

#include <QStringList>

namespace {

QStringList Split(const char* words) {
    // SkipEmptyParts drops the empty pieces that doubled spaces would leave, so the pools hold
    // only words.
    return QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const QStringList& Surnames() {
    static const QStringList pool = Split(
        "王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 胡 朱 高 林 何 郭 马 罗 梁 宋 郑 谢 韩 唐 冯 于 董 萧 程 曹 袁 "
        "邓 许 "
        "傅 沈 曾 彭 吕 苏 卢 蒋 蔡 贾 丁 魏 薛 叶 阎 余 潘 杜 戴 夏 钟 汪 田 任 姜 范 方 石 姚 谭 廖 邹 熊 "
        "金 陆");
    return pool;
}

const QStringList& GivenChars() {
    static const QStringList pool = Split(
        "伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 玉 兰 萍 红 鹏 飞 晨 雪 云 "
        "峰 "
        "宇 欣 怡 思 雨 婷 浩 然 子 轩 涵 佳 琪 梓 博 文 凯 琳 晓 岚 松 柏 清 远 宁 安 和 春 秋 冬");
    return pool;
}

const QStringList& TitleHeads() {
    static const QStringList pool = Split(
        "青云 剑影 江湖 星河 长安 烟雨 风雪 月下 孤城 归途 山海 流年 夜航 白鹿 天涯 春秋 潮汐 北境 南窗 红尘 "
        "紫陌 碧海 寒山 落霞 金陵 西楼 东篱 铁骑 飞花 沧浪 镜湖 雁门 苍穹 小镇 深巷 灯塔 雾城 晴川 旧梦 "
        "银河");
    return pool;
}

const QStringList& TitleTails() {
    static const QStringList pool = Split(
        "传 记 录 志 物语 往事 奇谈 行 歌 梦 之旅 手札 秘闻 笔记 纪事 故事 探案 少年 英雄传 来信 游记 夜话");
    return pool;
}

const QStringList& Streets() {
    static const QStringList pool =
        Split("梧桐路 青岚街 解放路 人民路 建设路 中山路 和平街 光明巷 新华路 文化街 滨江路 花园路 学府路");
    return pool;
}

}  // namespace

QString DemoShopNames::personName() {
    QString name = Surnames()[below(Surnames().size())];
    // Three names in ten get one given character; the rest get two.
    const int given = below(10) < 3 ? 1 : 2;
    for (int i = 0; i < given; ++i) name += GivenChars()[below(GivenChars().size())];
    return name;
}

QString DemoShopNames::title(int* volumes) {
    const QString title = TitleHeads()[below(TitleHeads().size())] + TitleTails()[below(TitleTails().size())];
    // One title in five is a series of several volumes.
    *volumes = below(5) == 0 ? 2 + below(9) : 1;
    return title;
}

QString DemoShopNames::edition() {
    static const QStringList editions = Split("第1版 第1版 第1版 第2版 第3版 修订版 典藏版");
    return editions[below(editions.size())];
}

QString DemoShopNames::shelf() {
    // A letter from A to H and a two-digit number from 01 to 20, such as C-07.
    return QStringLiteral("%1-%2").arg(QChar(u'A' + below(8))).arg(1 + below(20), 2, 10, QLatin1Char('0'));
}

QString DemoShopNames::remark() {
    static const QStringList remarks = Split("封面破损 缺页 有笔记 书脊开裂 新到 读者推荐");
    // Eleven copies in twelve get an empty remark.
    return below(12) == 0 ? remarks[below(remarks.size())] : QString();
}

QString DemoShopNames::phone() {
    static const QStringList heads = Split("130 133 135 137 138 139 150 151 158 186 189");
    QString number = heads[below(heads.size())];
    // A three-digit head plus eight digits gives eleven digits.
    for (int i = 0; i < 8; ++i) number += QChar(u'0' + below(10));
    return number;
}

QString DemoShopNames::document() {
    QString number = QStringLiteral("4301");
    // A fixed four-digit head plus 14 random digits gives 18 characters.
    for (int i = 0; i < 14; ++i) number += QChar(u'0' + below(10));
    return number;
}

QString DemoShopNames::address() {
    return QStringLiteral("青岚市%1%2号").arg(Streets()[below(Streets().size())]).arg(1 + below(300));
}

QStringList DemoShopNames::bookTypes() {
    return Split("武侠 言情 科幻 推理 历史 漫画 散文 童话");
}
