// The bulletin text of the spoken traffic report.
#include "Traffic/TrafficSpeech.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Traffic/FeedNumbers.h"

#include <algorithm>

namespace vorn {

using Item = TrafficInfo::Item;

QString TrafficSpeech::toString(WhenEmpty value) {
    return value == WhenEmpty::skip ? QStringLiteral("skip") : QStringLiteral("short");
}

QList<TrafficSpeech::WhenEmpty> TrafficSpeech::allWhenEmpty() {
    return {WhenEmpty::shortReport, WhenEmpty::skip};
}

QString TrafficSpeech::label(WhenEmpty value) {
    return value == WhenEmpty::skip ? L("Overslaan") : L("Kort melden: geen files");
}

// Just the exact text "skip" gives skip; a missing setting or another text falls back to the short
// report. The word must stay the same as the one toString gives.
TrafficSpeech::WhenEmpty TrafficSpeech::whenEmpty() {
    return Settings::text(Keys::whenEmpty, QString()) == QLatin1String("skip") ? WhenEmpty::skip
                                                                               : WhenEmpty::shortReport;
}

bool TrafficSpeech::includeAccidents() { return Settings::flag(Keys::accidents, true); }

// Reads the settings once into plain values, so that reportText depends on its arguments alone. A
// minimum of 0 adds no criteria sentence to the report.
TrafficSpeech::TextSettings TrafficSpeech::TextSettings::stored() {
    TextSettings settings;
    settings.province = Settings::text(TrafficInfo::Keys::province, QString());
    settings.minKm = Settings::integer(TrafficInfo::Keys::minKm, 0);
    settings.minDelay = Settings::integer(TrafficInfo::Keys::minDelay, 0);
    settings.accidents = TrafficSpeech::includeAccidents();
    settings.maxItems = Settings::integer(Keys::maxItems, 8);
    settings.whenEmpty = TrafficSpeech::whenEmpty();
    return settings;
}

std::optional<QString> TrafficSpeech::makeText() const {
    return reportText(traffic().items(), TextSettings::stored());
}

// A rounded value below 2, or none at all, is spoken as one kilometer, so a short jam is not read
// out as "0 kilometer".
QString TrafficSpeech::kmText(double km) {
    const qint64 whole = FeedNumbers::roundedInteger(km).value_or(0);
    return whole < 2 ? L("één kilometer") : L("%1 kilometer").arg(QString::number(whole));
}

// Each non-empty result starts with a space, because it is appended straight after the road name;
// with both ends unknown nothing is added.
QString TrafficSpeech::directionText(const Item& item) {
    if (!item.from.isEmpty() && !item.to.isEmpty()) return L(" van %1 richting %2").arg(item.from, item.to);
    if (!item.to.isEmpty()) return L(" richting %1").arg(item.to);
    if (!item.from.isEmpty()) return L(" vanuit %1").arg(item.from);
    return QString();
}

// "A2" is spoken as "A 2": a leading letter is set apart from what follows.
QString TrafficSpeech::roadText(const QString& road) {
    if (road.size() >= 2 && road.front().isLetter()) return road.left(1) + u' ' + road.mid(1);
    return road;
}

// Gives nothing in one case: no jam passes the filter, no accident is to be told and whenEmpty is
// skip. With accidents switched off in the settings, an accident does not count as something to
// report.
std::optional<QString> TrafficSpeech::reportText(const QList<Item>& items, const TextSettings& settings) {
    QList<Item> sorted = TrafficInfo::filter(items, settings.province, settings.minKm, settings.minDelay);
    // The sort runs before the split, so jams and accidents both keep the radio order; being
    // stable, it leaves equal items in the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), &TrafficInfo::radioOrder);
    QList<Item> jams, accidents;
    for (const Item& item : sorted) {
        if (item.kind == Item::Kind::jam) jams.append(item);
        else if (item.kind == Item::Kind::accident && settings.accidents) accidents.append(item);
    }

    const QString inProvince = settings.province.isEmpty() ? QString() : L(" in %1").arg(settings.province);
    QStringList sentences{L("Fileinformatie.")};
    QStringList criteria;
    // With minKm 3 and minDelay 10 the sentence ends in "van 3 kilometer en langer, met een
    // vertraging van meer dan 10 minuten".
    if (settings.minKm >= 1) criteria << L("van %1 en langer").arg(kmText(double(settings.minKm)));
    if (settings.minDelay >= 1)
        criteria << L("met een vertraging van meer dan %1 minuten").arg(QString::number(settings.minDelay));
    if (!criteria.isEmpty())
        sentences << L("We noemen alleen de files %1.").arg(criteria.join(QStringLiteral(", ")));
    const QString noJams =
        criteria.isEmpty() ? L("Er staan op dit moment geen files%1.").arg(inProvince)
                           : L("Er staan op dit moment geen files%1 die daaraan voldoen.").arg(inProvince);

    // One limit for jams and accidents together, with jams served first. With a limit of 8, 10
    // jams and 1 accident, 8 jams are named, 2 are counted as the rest and the accident is left
    // out. A limit of 0 names nothing, but the totals are still spoken.
    const qint64 limit = settings.maxItems;
    qint64 named = 0;
    if (!jams.isEmpty()) {
        double total = 0;
        // The total covers the jams beyond the limit too, since the sentence gives the number of
        // all of them.
        for (const Item& jam : jams) total += jam.km;
        if (jams.size() == 1) {
            sentences << L("Er staat op dit moment één file%1.").arg(inProvince);
        } else {
            sentences << L("Er staan op dit moment %1 files%2, met in totaal %3.")
                             .arg(QString::number(jams.size()), inProvince, kmText(total));
        }
        for (const Item& jam : jams) {
            if (named >= limit) continue;
            QString sentence = L("Op de %1%2").arg(roadText(jam.road), directionText(jam));
            if (!jam.between.isEmpty()) sentence += QStringLiteral(", ") + jam.between;
            // Below half a kilometer the length is left out, as kmText would make it a whole
            // kilometer.
            if (jam.km >= 0.5) sentence += QStringLiteral(", ") + kmText(jam.km);
            if (!jam.cause.isEmpty()) sentence += L(", door een %1").arg(jam.cause.toLower());
            // The delay opens a sentence of its own with ". ", and the full stop added below
            // closes whichever sentence came last.
            if (jam.delay >= 5)
                sentence += L(". De vertraging is %1 minuten").arg(QString::number(jam.delay));
            sentences << sentence + u'.';
            ++named;
        }
    } else if (accidents.isEmpty()) {
        // The one place where no report is made; the caller gets no text rather than an empty one.
        if (settings.whenEmpty == WhenEmpty::skip) return std::nullopt;
        sentences << noJams;
        return sentences.join(u' ');
    } else {
        sentences << noJams;
    }

    // Without jams both sides are 0, so this sentence cannot follow the one saying that there are
    // none.
    if (named < jams.size()) {
        const qint64 rest = jams.size() - named;
        sentences << (rest == 1 ? L("Verder staat er nog één kleinere file.")
                                : L("Verder staan er nog %1 kleinere files.").arg(QString::number(rest)));
    }
    // Accidents use what the jams left of the limit; those beyond it get no closing count.
    for (const Item& accident : accidents) {
        if (named >= limit) continue;
        QString sentence = L("Op de %1%2").arg(roadText(accident.road), directionText(accident));
        if (!accident.between.isEmpty()) sentence += QStringLiteral(", ") + accident.between;
        sentences << sentence + L(", is een ongeval.");
        ++named;
    }
    return sentences.join(u' ');
}

} // namespace vorn
