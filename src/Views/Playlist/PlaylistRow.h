#pragma once

#include "Core/PlaylistItem.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace vorn {

// The small mark that joins an item to the next one when they are linked: a line from
// above down to the middle, a line from the middle on down, and a dot on the middle. The
// lines reach a little past the row's edges, so a chain of linked rows reads as one line.
struct LinkConnector {
    bool fromAbove = false;
    bool toBelow = false;

    static constexpr double width = 6;
    struct Shapes {
        std::optional<QRectF> upper;
        std::optional<QRectF> lower;
        std::optional<QRectF> dot;
        bool operator==(const Shapes&) const = default;
    };
    // In a space `width` wide and `height` high, from its top left corner.
    Shapes shapes(double height) const;
    void paint(QPainter& painter, const QRectF& area) const;
};

// One line of the running playlist, drawn from the six values the list hands it: its
// place in the whole playlist, the item, the main player that holds it, its projected
// start, whether the item before it is linked, and the text scale. Two rows with the
// same values draw the same; everything a row shows is a function of them.
struct PlaylistRow {
    qint64 index = 0;
    PlaylistItem item{QUuid(), QUrl(), QString(), QString(), 0};
    std::optional<QString> playerName;
    std::optional<QString> start;
    bool prevLinked = false;
    double scale = 1.0;
    bool operator==(const PlaylistRow&) const = default;

    static QColor linkBlue();
    static QColor introAmber();
    static QColor errorRed();
    // The stored "playlist.fontScale" as the rows use it: 1.0 … 1.6, 1.0 when absent.
    static double clampedScale(std::optional<double> stored);
    static double height(double scale);

    QString number() const; // the place counted from 1
    struct StatusMark {
        QString badge;  // a badge with this text, or
        QString symbol; // this symbol; neither for a pending item
        QColor color;
        bool operator==(const StatusMark&) const = default;
    };
    StatusMark statusMark() const;
    bool boldTitle() const;
    QString secondLine() const; // artist and year joined by " · ", the empty ones left out
    struct KindMark {
        QString symbol;
        QString tooltip;
        bool operator==(const KindMark&) const = default;
    };
    std::optional<KindMark> kindMark() const;
    bool linked() const { return item.linkNext == true; }
    QString linkTooltip() const;
    QString introText() const;  // whole seconds of intro at the item's speed; empty without one
    QString lengthText() const; // the air length
    double opacity() const;     // 0.4 for a played item
    // The row's text colour: red for an item that failed, else the primary colour; the
    // secondary texts take it at a lower level.
    QColor baseColor() const;
    QColor secondaryColor() const;

    // Where the parts of the row lie in `area`.
    struct Layout {
        QRectF number, start, status, connector, title, second, genre, kind, link, intro, length;
    };
    // The width a genre capsule of `natural` width gets in `room` beside a title that needs
    // `titleNeeds`: its own where the title still fits, less where it does not, nothing once
    // less than `minimum` (or the capsule's own width, if smaller) would be left.
    static double genreWidth(double natural, double room, double titleNeeds, double gap, double minimum);
    Layout layout(const QRectF& area) const;
    void paint(QPainter& painter, const QRectF& area) const;
    // The tooltip of the part under a point of the row, empty where there is none.
    QString tooltipAt(const QRectF& area, const QPointF& at) const;
};

} // namespace vorn
