// The ranks the library table sorts text columns by, against the standard order itself:
// first placing, texts added by later loads, and the pruning of texts no row uses.
#include "Core/TextTools.h"
#include "Views/Library/LibraryTextOrder.h"

#include <QCollator>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

using namespace vorn;

namespace {

QList<QByteArray> someTexts(int count, unsigned seed) {
    const QStringList words{"Zomer", "zomer", "ZOMER", "Été", "ete", "Track 2", "Track 10", "track 1", "Ça va", "Ábc",
                            "abc", "", " ", "Nacht", "nacht 9", "Nacht 10", "1999", "ca. 1970", "2001", "Ωmega"};
    std::mt19937 random(seed);
    QList<QByteArray> texts;
    for (int i = 0; i < count; ++i) {
        QString text = words[int(random() % words.size())];
        if (random() % 2) text += QLatin1Char(' ') + QString::number(random() % 200);
        texts.append(text.toUtf8());
    }
    return texts;
}

std::vector<std::string_view> views(const QList<QByteArray>& texts) {
    std::vector<std::string_view> list;
    for (const QByteArray& text : texts) list.emplace_back(text.constData(), size_t(text.size()));
    return list;
}

// Every pair ranks as the standard order compares it: equal texts equal, the rest in order.
void expectOrdered(const QList<QByteArray>& texts, const std::vector<qint64>& ranks) {
    ASSERT_EQ(size_t(texts.size()), ranks.size());
    const QCollator& order = TextTools::standardOrder();
    for (qsizetype a = 0; a < texts.size(); a += 7)
        for (qsizetype b = 0; b < texts.size(); ++b) {
            const int expected = order.compare(QString::fromUtf8(texts[a]), QString::fromUtf8(texts[b]));
            const qint64 x = ranks[size_t(a)], y = ranks[size_t(b)];
            const int got = x < y ? -1 : (x > y ? 1 : 0);
            ASSERT_EQ(got, expected < 0 ? -1 : (expected > 0 ? 1 : 0))
                << texts[a].toStdString() << " | " << texts[b].toStdString();
        }
}

} // namespace

TEST(LibraryTextOrder, RanksFollowTheStandardOrderAcrossLoads) {
    LibraryTextOrder order;
    const QList<QByteArray> first = someTexts(400, 1);
    expectOrdered(first, order.ranks(views(first)));

    // A later load: most texts known, some new ones in between.
    QList<QByteArray> second = first.mid(0, 300);
    second += someTexts(120, 2);
    second += QByteArray("zomer 55");
    expectOrdered(second, order.ranks(views(second)));

    // A load of other texts entirely: the old ones go once they are most of what is kept.
    QList<QByteArray> big;
    for (int i = 0; i < 3000; ++i) big.append(QByteArray("Titel ") + QByteArray::number(i));
    expectOrdered(big, order.ranks(views(big)));
    const QList<QByteArray> small = someTexts(50, 3);
    expectOrdered(small, order.ranks(views(small)));
    EXPECT_LT(order.size(), size_t(200));
    expectOrdered(second, order.ranks(views(second)));
}
