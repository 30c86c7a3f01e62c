/*
 * Checks the shared widgets and helper types by the values they hand out and, where drawing is the
 * point, by the pixels they paint. Pure calculations such as marker places, meter levels and seek
 * fractions are called directly with edge cases. Widgets are resized to round figures so that a
 * fraction maps to a known pixel, then shown, clicked or grabbed. Work that a widget leaves to the
 * event loop, such as repaints, layout and delivery of dropped files, shows up after processEvents
 * or a wait, so the order of those calls matters. Repaint and layout costs are measured by
 * counting events or rendered images before and after a change.
 */
#include "Library/LibraryTrack.h"
#include "Views/Kit/BarMarker.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/DepthPanel.h"
#include "Views/Kit/DropShadow.h"
#include "Views/Kit/ElidedComboBox.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/ElidedToolButton.h"
#include "Views/Kit/FileDropModifier.h"
#include "Views/Kit/GenreField.h"
#include "Views/Kit/GenreList.h"
#include "Views/Kit/LeastSizeBox.h"
#include "Views/Kit/MeterView.h"
#include "Views/Kit/ProgressBar.h"
#include "Views/Kit/SteadyText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/TimerBox.h"
#include "Views/Kit/VerticalScrollArea.h"
#include "Views/EventWatch.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace vorn;

namespace {

// The three marker fields are left as the constructor makes them, so each test sets just those it
// is about. No cue-out means that the item plays to its duration.
PlaylistItem item(double duration, double cueIn, std::optional<double> cueOut) {
    PlaylistItem made(QUrl::fromLocalFile("/tmp/song.mp3"), "Song", "Artist", duration);
    made.cueIn = cueIn;
    made.cueOut = cueOut;
    return made;
}

} // namespace

// A marker's fraction is its distance from the cue-in divided by the played span, not its time
// over the whole duration. Here the span runs from 5 to 185, so an intro end at 20 lies at 15/180
// and a start of the next at 180 lies at 175/180.
TEST(BarMarkers, PositionsOverThePlayedSpan) {
    PlaylistItem song = item(185, 5, std::nullopt);
    song.introEnd = 20;
    song.startNext = 180;
    const QList<BarMarker> markers = barMarkers(song);
    ASSERT_EQ(markers.size(), 2);
    EXPECT_DOUBLE_EQ(markers[0].fraction, 15.0 / 180.0);
    EXPECT_EQ(markers[0].color, BarMarker::introColor());
    EXPECT_DOUBLE_EQ(markers[1].fraction, 175.0 / 180.0);
    EXPECT_EQ(markers[1].color, BarMarker::startNextColor());

    // Limited to the bar; a cue-out past the duration counts as the duration; fade-out last.
    PlaylistItem clipped = item(100, 10, 150);
    // The played span is 10 to 100, 90 seconds long, because the cue-out of 150 is cut back to the
    // duration. An intro end at 2 lies before the cue-in and lands on 0, 120 lies past the end and
    // lands on 1, and the fade-out at 55 gives 45/90.
    clipped.introEnd = 2;
    clipped.startNext = 120;
    clipped.fadeOut = 55;
    const QList<BarMarker> limited = barMarkers(clipped);
    ASSERT_EQ(limited.size(), 3);
    EXPECT_EQ(limited[0].fraction, 0.0);
    EXPECT_EQ(limited[1].fraction, 1.0);
    EXPECT_DOUBLE_EQ(limited[2].fraction, 0.5);
    EXPECT_EQ(limited[2].color, BarMarker::fadeOutColor());

    EXPECT_TRUE(barMarkers(item(100, 0, std::nullopt)).isEmpty()); // no marker fields
    // The spans here are 0, -20 and -10 seconds long. With nothing to divide by there is no place
    // for a marker, so the list stays empty although an intro end is set.
    for (const PlaylistItem& empty : {item(100, 100, std::nullopt), item(100, 120, std::nullopt), item(100, 50, 40)}) {
        PlaylistItem marked = empty;
        marked.introEnd = 10;
        EXPECT_TRUE(barMarkers(marked).isEmpty());
    }
    EXPECT_EQ(BarMarker::introColor(), QColor::fromRgbF(0.95f, 0.80f, 0.20f));
    EXPECT_EQ(BarMarker::startNextColor(), QColor::fromRgbF(0.25f, 0.60f, 1.00f));
    EXPECT_EQ(BarMarker::fadeOutColor(), QColor::fromRgbF(0.95f, 0.55f, 0.15f));
}

// The fraction handed to the callback is the x of the double click over the width of the bar, kept
// within 0 and 1. A width of 400 turns x 300 into exactly 0.75.
TEST(ProgressBar, OnlyADoubleClickSeeksToThatPlace) {
    ProgressBar bar;
    bar.resize(400, 10);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QList<double> seeks;
    bar.setOnSeek([&](double fraction) { seeks.push_back(fraction); });

    // A single click and a drag across half the bar must both leave the playhead alone, so that a
    // stray press during a broadcast moves nothing.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(100, 5));
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseMove(&bar, QPoint(200, 5));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_TRUE(seeks.isEmpty());

    // A simulated double click carries ordinary presses and releases as well. Exactly two seeks
    // for two double clicks shows that those extra events add none.
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(300, 5));
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(0, 5));
    ASSERT_EQ(seeks.size(), 2);
    EXPECT_DOUBLE_EQ(seeks[0], 0.75);
    EXPECT_DOUBLE_EQ(seeks[1], 0.0);
    // The right edge itself, a place beyond it and a place left of the bar are all legal input,
    // since a mouse position can lie outside the widget.
    EXPECT_EQ(ProgressBar::seekFraction(400, 400), 1.0);
    EXPECT_EQ(ProgressBar::seekFraction(500, 400), 1.0);
    EXPECT_EQ(ProgressBar::seekFraction(-3, 400), 0.0);
    EXPECT_EQ(ProgressBar::seekFraction(0.5, 0), 0.5); // a bar without width divides by 1
    EXPECT_EQ(bar.toolTip(), "Dubbelklik: playhead naar deze positie");
}

// The bar is never shown: grab() renders it into an image by itself. At a width of 200, progress
// 0.5 fills up to x 100 and the marker at 0.9 lies around x 180, so x 50, 180 and 150 sample the
// fill, the marker and the empty track between them.
TEST(ProgressBar, DrawsTrackFillAndMarkers) {
    ProgressBar bar;
    bar.resize(200, 8);
    bar.setTint(Theme::playerA());
    bar.setProgress(0.5);
    bar.setMarkers({{0.9, BarMarker::startNextColor()}});
    const QImage drawn = bar.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(50, 4).rgb(), Theme::playerA().rgb());
    EXPECT_EQ(drawn.pixelColor(180, 4).rgb(), BarMarker::startNextColor().rgb());
    EXPECT_NE(drawn.pixelColor(150, 4).rgb(), Theme::playerA().rgb()); // the empty track

    // Both a negative progress and one that is not a number must draw as no fill at all. The
    // sample at x 2 is close to the left edge, where even a narrow fill would show.
    for (const double outside : {-0.2, std::nan("")}) {
        bar.setProgress(outside);
        EXPECT_NE(bar.grab().toImage().pixelColor(2, 4).rgb(), Theme::playerA().rgb()) << outside;
    }

    // A live provider replaces the progress.
    bar.setProgress(0.1);
    // The stored 0.1 would fill to x 20, the live 0.8 fills to x 160. The tint at x 150 therefore
    // can come from the provider alone.
    bar.setLive([] { return ProgressBar::Live{0.8, 0}; });
    EXPECT_EQ(bar.grab().toImage().pixelColor(150, 4).rgb(), Theme::playerA().rgb());
}

// The level is linear in decibels: (dBFS + 60) / 60, kept within 0 and 1, so -15 gives 45/60 =
// 0.75. Values that are not finite give an empty bar, and that includes plus infinity, which does
// not count as a full one.
TEST(MeterView, LevelsFromMinusSixtyToZero) {
    struct Case {
        double dBFS;
        double level;
    };
    for (const Case c : {Case{-90, 0}, Case{-60, 0}, Case{-30, 0.5}, Case{-15, 0.75}, Case{0, 1}, Case{6, 1},
                         Case{std::nan(""), 0}, Case{-INFINITY, 0}, Case{INFINITY, 0}})
        EXPECT_DOUBLE_EQ(MeterView::barLevel(c.dBFS), c.level) << c.dBFS;

    // A bus the station does not have shows two empty bars without a hold mark.
    const auto levels = MeterView::levels(BusID::cart3);
    EXPECT_EQ(levels[0].level, 0);
    EXPECT_EQ(levels[1].level, 0);
    EXPECT_EQ(levels[0].hold, -1);
    // The least and the greatest width are equal, so a layout can neither squeeze nor stretch the
    // meter sideways.
    MeterView meter(BusID::cart3);
    EXPECT_EQ(meter.minimumWidth(), 14);
    EXPECT_EQ(meter.maximumWidth(), 14);
}

// standard() keeps its own order, while all() sorts and adds the genres found in the tracks. A
// test on the place of a name must therefore know which of the two it reads.
TEST(GenreList, StandardNamesAndTheLibrarysOwn) {
    const QStringList standard = GenreList::standard();
    EXPECT_EQ(standard,
              (QStringList{"Pop", "Rock", "Dance", "Electronic", "House", "Hip-Hop", "R&B", "Soul", "Funk", "Disco",
                           "Jazz", "Blues", "Country", "Folk", "Singer-Songwriter", "Alternative", "Indie", "Metal",
                           "Hard Rock", "Punk", "Reggae", "Latin", "Klassiek", "Soundtrack", "Easy Listening",
                           "Nederlandstalig", "Levenslied", "Schlager", "Oldies", "Top 40", "Kerst", "Kinder",
                           "Jingle", "Tune", "Commercial", "Promo", "Bed", "Spoken Word", "Nieuws"}));

    const QStringList empty = GenreList::all(); // the shared library of a fresh home is empty
    ASSERT_EQ(empty.size(), 39);
    // The first three and the last two names pin the sorting at both ends. mid(37) leaves two
    // names because the list holds 39.
    EXPECT_EQ(empty.mid(0, 3), (QStringList{"Alternative", "Bed", "Blues"}));
    EXPECT_EQ(empty.mid(37), (QStringList{"Top 40", "Tune"}));

    auto track = [](const QString& genre) {
        LibraryTrack row;
        row.setGenre(genre);
        return row;
    };
    // Six tracks add four names to the 39: the empty genre is dropped and "Pop" is there already.
    // "pop" stays as a name of its own because duplicates are compared with their case, although
    // the sorting puts the two side by side.
    const QStringList mixed = GenreList::all({track("pop"), track(""), track("Pop"), track("Track 10"),
                                              track("Track 9"), track("zydeco")});
    EXPECT_EQ(mixed.size(), 43);
    EXPECT_EQ(mixed.count("Pop"), 1);
    const qsizetype lower = mixed.indexOf("pop");
    ASSERT_GE(lower, 0);
    EXPECT_EQ(std::abs(lower - mixed.indexOf("Pop")), 1); // beside "Pop"
    EXPECT_FALSE(mixed.contains(QString()));
    EXPECT_LT(mixed.indexOf("Track 9"), mixed.indexOf("Track 10")); // digits by value
    EXPECT_EQ(mixed.last(), "zydeco");
}

// A choice from the menu counts as an edit by the user: it replaces the whole text and sends
// textEdited, just like typing would. The list of edits is what proves the signal, the text alone
// would not.
TEST(GenreField, MenuChoicesReplaceOrEmptyTheText) {
    GenreField field("Alle genres");
    EXPECT_EQ(field.field()->placeholderText(), "Alle genres");
    // Set before the connection below, so that the list of edits starts with the first menu
    // choice.
    field.setText("Pop en nog wat");
    QStringList edits;
    QObject::connect(&field, &GenreField::textEdited, [&](const QString& text) { edits.push_back(text); });

    field.rebuildMenu();
    // The menu holds the 39 genres, then the separator at index 39 and the entry that empties the
    // field at index 40. These pointers are used again after the first choice, so triggering an
    // action must not rebuild the menu.
    const QList<QAction*> actions = field.menu()->actions();
    ASSERT_EQ(actions.size(), 39 + 2);
    EXPECT_TRUE(actions.at(39)->isSeparator());
    EXPECT_EQ(actions.last()->text(), "Leeg");
    for (QAction* action : actions)
        if (action->text() == "R&&B") action->trigger();
    // Qt reads a single ampersand in an action's text as a shortcut mark, hence the doubled one in
    // the menu. The field must receive the genre itself, with one ampersand, or it would match no
    // track.
    EXPECT_EQ(field.text(), "R&B");
    actions.last()->trigger();
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(edits, (QStringList{"R&B", ""}));
}

// The drag events are built by hand and sent straight to the widget, so no real drag is needed.
// apply() turns on acceptDrops for the target and returns the object that holds the highlight
// state.
TEST(FileDropModifier, LightsAndTakesOnlyFiles) {
    QWidget target;
    target.resize(200, 100);
    QList<QUrl> dropped;
    int drops = 0;
    FileDropModifier* drop = FileDropModifier::apply(&target, [&](QList<QUrl> urls) {
        dropped = urls;
        ++drops;
    });
    EXPECT_TRUE(target.acceptDrops());

    QMimeData text;
    text.setText("gewoon tekst");
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
    EXPECT_FALSE(drop->targeted());
    EXPECT_EQ(drop->outlineWidth(), 0.0);

    QMimeData files;
    // A mix of two local files and a web address is accepted because it has local files in it. The
    // extension plays no part: the text file is passed on with the song.
    files.setUrls({QUrl::fromLocalFile("/tmp/a.mp3"), QUrl("https://example.org/b.mp3"),
                   QUrl::fromLocalFile("/tmp/c.txt")});
    QDragEnterEvent filesEnter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &filesEnter);
    EXPECT_TRUE(filesEnter.isAccepted());
    EXPECT_TRUE(drop->targeted());
    EXPECT_EQ(drop->outlineWidth(), 2.0);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&target, &leave);
    EXPECT_FALSE(drop->targeted());

    // The leave event has ended the first drag, so the target has to be entered again before the
    // drop, in the order a real drag follows.
    QApplication::sendEvent(&target, &filesEnter);
    QDropEvent release(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &release);
    EXPECT_TRUE(release.isAccepted());
    EXPECT_FALSE(drop->targeted());
    EXPECT_EQ(drops, 0); // answered first, the files follow on the main queue
    // The queued callback runs in this call. It gets the local files in their own order, without
    // the web address.
    QCoreApplication::processEvents();
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(dropped, (QList<QUrl>{QUrl::fromLocalFile("/tmp/a.mp3"), QUrl::fromLocalFile("/tmp/c.txt")}));
}

// Compares the look of panels, timer boxes and buttons with fixed figures. Much of it can be read
// from plain values, shadow(), colours() and makeBody(), without painting anything; the timer box
// needs a shown window, because its width decides how its caption is cut.
TEST(Surfaces, ShadowsSizesAndButtonStates) {
    DepthPanel plain(Theme::panel(), 6);
    const DepthPanel::Shadow dark = plain.shadow();
    EXPECT_EQ(dark.radius, 3);
    EXPECT_EQ(dark.color, QColor::fromRgbF(0, 0, 0, 0.55f));
    EXPECT_EQ(dark.offset, QPointF(0, 2));
    // The third argument replaces the black drop shadow by a glow in that colour, with twice the
    // radius.
    DepthPanel glowing(Theme::panel(), 6, Theme::onAir());
    const DepthPanel::Shadow glow = glowing.shadow();
    EXPECT_EQ(glow.radius, 6);
    EXPECT_EQ(glow.color.rgb(), Theme::onAir().rgb());
    // QColor keeps its alpha as an integer, so 0.6 does not come back exactly and needs a small
    // tolerance.
    EXPECT_NEAR(glow.color.alphaF(), 0.6, 1e-3);
    // The widget that paints the shadow must hold the same look as the panel reports, or the
    // figures above would say nothing about the screen.
    EXPECT_EQ(glowing.underlay().look().color, glow.color);
    EXPECT_EQ(glowing.underlay().look().radius, glow.radius);

    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* small = new TimerBox("RESTERENDE TIJD VAN DIT NUMMER IN DE SPELER", TimerBox::Style::dark, new QLabel("1:23"));
    layout->addWidget(small);
    layout->addStretch(1);
    // Much smaller than the box. The layout has to respect the box's least size, and the long
    // caption must not widen it either: it stays at 150 and the caption is cut to one line with an
    // ellipsis.
    holder.resize(60, 40);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    EXPECT_GE(small->width(), TimerBox::boxWidth);
    EXPECT_GE(small->height(), TimerBox::boxHeight);
    EXPECT_EQ(small->width(), 150);
    EXPECT_TRUE(small->shownLabel().endsWith(QChar(0x2026))) << small->shownLabel().toStdString();
    EXPECT_FALSE(small->shownLabel().contains('\n'));
    EXPECT_EQ(TimerBox::colours(TimerBox::Style::intro).glossOpacity, 0.30);
    EXPECT_EQ(TimerBox::colours(TimerBox::Style::off).faceTop, QColor::fromRgbF(0.29f, 0.31f, 0.36f));

    // The face is the light grey and not the tint. While pressed, the gradient turns round: the
    // top gets the lower shade, -0.25 against -0.05, where a button at rest has 0.18 above -0.18.
    // The shadow disappears and the highlight nearly does.
    const BevelButtonStyle lit{Theme::onAir(), true, true, 30};
    const BevelButtonStyle::BevelBody pressed = lit.makeBody("auto", true, true);
    EXPECT_EQ(pressed.face, grey(0.86));
    EXPECT_EQ(pressed.labelColor, QColor(Qt::black));
    EXPECT_EQ(pressed.gradientTop, shade(grey(0.86), -0.25));
    EXPECT_EQ(pressed.gradientBottom, shade(grey(0.86), -0.05));
    EXPECT_EQ(pressed.highlightOpacity, 0.05);
    EXPECT_EQ(pressed.shadowOpacity, 0.0);
    EXPECT_EQ(pressed.label, "AUTO");

    const BevelButtonStyle plainStyle{Theme::accent(), false, false, 24};
    const BevelButtonStyle::BevelBody resting = plainStyle.makeBody("Start", false, true);
    EXPECT_EQ(resting.face, Theme::accent());
    EXPECT_EQ(resting.gradientTop, shade(Theme::accent(), 0.18));
    EXPECT_EQ(resting.gradientBottom, shade(Theme::accent(), -0.18));
    EXPECT_EQ(resting.opacity, 1.0);
    // Disabled, the face loses its colour as well as 40 % of its opacity, so a saturated
    // button ("Start volgende") no longer looks ready to press.
    const BevelButtonStyle::BevelBody disabled = plainStyle.makeBody("Start", false, false);
    // The saturation is exactly 0, so no trace of the tint is left, and the lightness has a
    // ceiling to keep a bright tint from ending as a bright grey. The gradient is shaded from this
    // drained face, not from the tint.
    EXPECT_EQ(disabled.face.hslSaturation(), 0);
    EXPECT_LE(disabled.face.lightnessF(), 0.41);
    EXPECT_EQ(disabled.gradientTop, shade(disabled.face, 0.18));
    EXPECT_NEAR(disabled.labelColor.alphaF(), 0.40, 1e-3);
    EXPECT_EQ(disabled.opacity, 0.6);
    // The light grey face has no colour to lose, so disabling leaves it as it is.
    EXPECT_EQ(BevelButtonStyle({Theme::ready(), true, false, 24}).makeBody("Auto", false, false).face, grey(0.86));
    EXPECT_EQ(resting.highlightOpacity, 0.25);
    EXPECT_EQ(resting.shadowOpacity, 0.45);
    EXPECT_EQ(resting.label, "Start");
    EXPECT_NEAR(plainStyle.makeBody("Start", false, true).labelColor.alphaF(), 0.95, 1e-3);

    BevelButton button("Start", plainStyle);
    // The last figure of the style is a least height. The font may ask for more, hence no exact
    // comparison.
    EXPECT_GE(button.sizeHint().height(), 24);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.resize(120, 30);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 28)); // a corner far from the label
    EXPECT_EQ(clicks, 1);
}

// Each known symbol must give a usable icon on any machine that runs the tests, so the icon is
// checked apart from the name. The message after each check tells which symbol failed.
TEST(SymbolIconTable, EverySymbolHasAThemeNameAndAnIcon) {
    const std::pair<const char*, const char*> symbols[] = {
        {"book", "help-contents"},           {"chevron.down", "go-down"},
        {"arrow.clockwise", "view-refresh"}, {"hourglass", "appointment-soon"},
        {"speaker.wave.2.fill", "audio-volume-high"}, {"record.circle", "media-record"},
    };
    for (const auto& [symbol, theme] : symbols) {
        EXPECT_EQ(vorn::SymbolIcon::themeName(symbol), theme) << symbol;
        EXPECT_FALSE(vorn::SymbolIcon::icon(symbol).isNull()) << symbol;
    }
    EXPECT_TRUE(vorn::SymbolIcon::themeName("gear").isEmpty());
    EXPECT_TRUE(vorn::SymbolIcon::icon("gear").isNull());
    // Two symbols must differ in their pixels. Checks for null alone would also pass if one
    // picture served for all of them.
    EXPECT_NE(vorn::SymbolIcon::icon("hourglass").pixmap(16).toImage(),
              vorn::SymbolIcon::icon("speaker.wave.2.fill").pixmap(16).toImage());
}

// A frame of something that lies on a panel (a meter, a running time) must not draw the panel
// or its shadow again: both come from images made once per size and look.
TEST(Surfaces, ARepaintOnAPanelCopiesItsFaceAndShadowFromTheirImages) {
    QWidget window;
    window.resize(400, 200);
    auto* panel = new DepthPanel(Theme::panel(), 8, std::nullopt, &window);
    panel->setGeometry(40, 40, 200, 100);
    auto* meter = new QWidget(panel);
    meter->setGeometry(20, 20, 14, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both images are made at the first paint, which may come a little after the window is
    // exposed. Counting before that would take the first rendering for a repeated one.
    QTRY_VERIFY(panel->faceCache().renders() >= 1 && panel->underlay().renders() >= 1);
    // A graphics effect on the panel would make Qt render the panel with all its children again
    // for each change inside it, which is the cost this arrangement avoids.
    EXPECT_EQ(panel->graphicsEffect(), nullptr);
    const int faces = panel->faceCache().renders(), shadows = panel->underlay().renders();
    for (int frame = 0; frame < 20; ++frame) {
        // Qt merges updates that are still waiting, so each one is processed before the next.
        // Without that, twenty frames could end up as a single paint.
        meter->update();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(panel->faceCache().renders(), faces);
    EXPECT_EQ(panel->underlay().renders(), shadows);

    // The shadow follows the panel and sits just under it.
    panel->setGeometry(60, 50, 220, 90);
    const int m = panel->underlay().margin();
    // The shadow is a sibling of the panel in the same window, so both use the same coordinates.
    // It reaches one margin past the panel on each side: that moves its corner by m and adds 2 * m
    // to both sizes.
    EXPECT_EQ(panel->underlay().geometry(), QRect(60 - m, 50 - m, 220 + 2 * m, 90 + 2 * m));
    const QObjectList& stack = window.children();
    // Qt paints siblings in the order of the children list, so the entry just before the panel
    // lies directly beneath it, with no other widget between the two. The cast is there because
    // the list holds pointers that are not const.
    EXPECT_EQ(stack.indexOf(const_cast<DropShadow*>(&panel->underlay())) + 1, stack.indexOf(panel));
    // Hiding a widget hides its children but not its siblings, so the panel has to take its shadow
    // along itself.
    panel->hide();
    EXPECT_FALSE(panel->underlay().isVisible());
}

// Under an opaque panel the shadow is never seen: a frame inside the panel leaves it out,
// and what is on screen is still the whole picture. A see-through face keeps its shadow.
TEST(Surfaces, TheShadowUnderAnOpaquePanelIsLeftOutOfFramesInside) {
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(400, 200);
    auto* panel = new DepthPanel(Theme::panel(), 8, std::nullopt, &window);
    panel->setGeometry(40, 40, 200, 100);
    auto* meter = new QWidget(panel);
    meter->setGeometry(20, 20, 14, 60);
    auto* corner = new QWidget(panel);
    // A square of 6 points inside a corner rounded by 8, where the face does not cover everything.
    // The meter, by contrast, lies wholly on the opaque part.
    corner->setGeometry(0, 0, 6, 6);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // This reads what really is on the screen, built up from partial repaints, while the next line
    // renders the whole window afresh. If a partial repaint left out something visible, the two
    // would differ. Both are converted to one format so that the comparison is about pixels.
    const auto onScreen = [&] { return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    const auto whole = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto* shadow = const_cast<DropShadow*>(&panel->underlay());
    // Set up once the first paints are done, so the count starts at 0. Rendering the whole window
    // for a comparison paints the shadow too, which is why the later steps compare with a count
    // taken just before the update.
    test::EventWatch shadowPaints(*shadow);

    meter->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(shadowPaints.count, 0);
    corner->update(); // the rounded corner shows the shadow beneath it
    QCoreApplication::processEvents();
    EXPECT_EQ(shadowPaints.count, 1);
    EXPECT_EQ(onScreen(), whole());

    // The panel's new size moves the covered part with it.
    panel->setGeometry(40, 40, 120, 90);
    QCoreApplication::processEvents();
    const int afterResize = shadowPaints.count;
    meter->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(shadowPaints.count, afterResize);
    EXPECT_EQ(onScreen(), whole());

    // At half opacity the shadow shines through the face, so the same update of the meter now has
    // to paint the shadow as well, exactly once.
    QColor seeThrough = Theme::panel();
    seeThrough.setAlphaF(0.5f);
    panel->setColor(seeThrough);
    QCoreApplication::processEvents();
    const int shown = shadowPaints.count;
    meter->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(shadowPaints.count, shown + 1);
    EXPECT_EQ(onScreen(), whole());
}

// The image is the shape plus the margin on each side: 100 + 16 by 40 + 16. The shape itself
// covers x 8 to 108 and y 8 to 48, and the shadow lies 2 lower, at y 10 to 50. That puts its
// middle at 58, 30, y 49 just below the shape and y 6 just above it.
TEST(Surfaces, TheShadowFallsBelowTheShapeAndFadesOut) {
    const DropShadow::Look look{QColor::fromRgbF(0, 0, 0, 0.55f), 3, {0, 2}, 6};
    const int margin = 8;
    const QImage image = DropShadow::render(QSize(100, 40), look, margin, 1);
    ASSERT_EQ(image.size(), QSize(116, 56));
    const auto alphaAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    // Well inside the shape the blur has no effect, so the alpha is that of the colour itself,
    // about 140 of 255.
    EXPECT_NEAR(alphaAt(58, 30), 0.55 * 255, 3);            // under the middle of the shape
    EXPECT_GT(alphaAt(58, 49), alphaAt(58, 6));             // more below than above: the offset
    EXPECT_GT(alphaAt(58, 49), 0);
    EXPECT_EQ(alphaAt(0, 0), 0);                             // nothing at the far corner
    // A shape without width gives a null image, so no painter is ever opened on an empty one.
    EXPECT_TRUE(DropShadow::render(QSize(0, 40), look, 0, 1).isNull());
}

// A view that paints a drawn icon on every frame gets the same icon each time: Qt keeps
// the sizes it is painted at under the icon's key, so a new icon per frame would pile
// up copies. The icons kept stay at their bound, whatever colours are asked for.
TEST(SymbolIconTable, ADrawnIconIsHandedOutAgainAndTheKeptOnesStayBounded) {
    const QString drawnOnly = "checkmark.circle.fill"; // no theme icon: always drawn
    ASSERT_TRUE(vorn::SymbolIcon::themeName(drawnOnly).isEmpty());
    const QIcon red = vorn::SymbolIcon::icon(drawnOnly, Qt::red);
    // Equal cache keys mean that the icon is the same one, not merely one that looks alike. That
    // key is what Qt files the painted sizes under.
    EXPECT_EQ(vorn::SymbolIcon::icon(drawnOnly, Qt::red).cacheKey(), red.cacheKey());
    EXPECT_NE(vorn::SymbolIcon::icon(drawnOnly, Qt::green).cacheKey(), red.cacheKey());
    for (int i = 0; i < 3 * vorn::SymbolIcon::drawnIconLimit; ++i)
        vorn::SymbolIcon::icon(drawnOnly, QColor(i % 256, i / 256, 7));
    EXPECT_EQ(vorn::SymbolIcon::drawnIconsKept(), vorn::SymbolIcon::drawnIconLimit);
    // One pushed out is drawn again, the same as before.
    const QIcon again = vorn::SymbolIcon::icon(drawnOnly, Qt::red);
    // The pixels are compared and not the keys, because an icon drawn anew has a key of its own.
    // The copy in red stays usable meanwhile, since a QIcon shares its data with its copies.
    EXPECT_EQ(again.pixmap(16).toImage(), red.pixmap(16).toImage());
    EXPECT_EQ(vorn::SymbolIcon::drawnIconsKept(), vorn::SymbolIcon::drawnIconLimit);
}

// A pane's least width is its own figure, or what it holds where that needs more; rows in
// a scroll area ask for their width beside the bar instead of scrolling sideways.
TEST(LeastSizes, PanesAndRowAreasGrowWithWhatTheyHold) {
    auto* part = new QWidget;
    part->setMinimumSize(100, 20);
    LeastSizeBox box(part, {300, 50});
    EXPECT_EQ(box.minimumSizeHint(), QSize(300, 50));
    part->setMinimumWidth(400);
    // Width and height are compared apart: the part now wins on width with 400, while the box's
    // own 50 still wins over the part's 20.
    EXPECT_EQ(box.minimumSizeHint(), QSize(400, 50));

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* area = new VerticalScrollArea;
    auto* rows = new QWidget;
    auto* rowColumn = new QVBoxLayout(rows);
    auto* row = new QWidget;
    row->setMinimumSize(500, 40);
    rowColumn->addWidget(row);
    area->setWidget(rows);
    column->addWidget(area);
    // Narrower than the row needs. The layout's least size has to push the window wider, and with
    // it the area, whose width also includes the scroll bar beside the rows.
    window.resize(200, 200);
    window.show();
    QApplication::processEvents();
    EXPECT_GT(area->width(), 500);
    EXPECT_GE(area->viewport()->width(), 500);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    // One row of 40 in a window of 200 leaves nothing to scroll, yet the bar is shown, so its room
    // is taken from the start and the rows do not shift once there are more.
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    row->setMinimumWidth(640); // a row that shows more fields
    // The new least width travels up from the row to the window through layout requests in the
    // event loop, so it takes a moment and has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->viewport()->width() >= 640; }, 5000));
}

// At 160 wide the name does not fit and the menu shortens it; given the full text width plus 80
// for frame and arrow it does not. The tool tip comes in where text is lost.
TEST(ElidedControls, AMenuAndAButtonShortenTheirTextToTheirWidth) {
    const QString name = QStringLiteral("Zaterdagavond met de allerlangste namen die een programma kan krijgen.");
    ElidedComboBox menu;
    menu.addItem(name);
    EXPECT_LT(menu.minimumSizeHint().width(), menu.fontMetrics().horizontalAdvance(name))
        << "it does not ask for the width of its longest choice";
    menu.resize(160, menu.sizeHint().height());
    EXPECT_TRUE(menu.elides());
    menu.show();
    // The help event is made by hand in place of a resting mouse. The text is then read back from
    // QToolTip, which holds one tip for the whole application.
    QHelpEvent hover(QEvent::ToolTip, QPoint(20, 5), menu.mapToGlobal(QPoint(20, 5)));
    QApplication::sendEvent(&menu, &hover);
    EXPECT_EQ(QToolTip::text(), name) << "shortened, its whole text is its hover help";
    QToolTip::hideText();
    menu.resize(menu.fontMetrics().horizontalAdvance(name) + 80, menu.sizeHint().height());
    EXPECT_FALSE(menu.elides());

    ElidedToolButton button;
    button.setFullText(QStringLiteral("Pop, Rock & Roll, ") + name);
    // text() carries the doubled ampersand that Qt needs in order to show one, while the tool tip
    // and fullText() keep the name as it was given.
    EXPECT_EQ(button.text(), QStringLiteral("Pop, Rock && Roll, ") + name) << "an ampersand is a character";
    EXPECT_EQ(button.toolTip(), QStringLiteral("Pop, Rock & Roll, ") + name);
    // At its own size hint the button must not shorten anything, or a layout that grants the wish
    // would still show an ellipsis.
    button.resize(button.sizeHint());
    EXPECT_EQ(button.shownText(), button.fullText());
    button.resize(120, button.sizeHint().height());
    EXPECT_TRUE(button.shownText().startsWith(QStringLiteral("Pop"))) << button.shownText().toStdString();
    EXPECT_TRUE(button.shownText().endsWith(QChar(0x2026))) << button.shownText().toStdString();
    // The hint's width less the width of the full text is what the button needs around its text;
    // the rest of the 120 is left for the shortened one. The sum works only while the hint is
    // taken from the full text and not from what is shown.
    EXPECT_LE(button.fontMetrics().horizontalAdvance(button.shownText()),
              120 - (button.sizeHint().width() - button.fontMetrics().horizontalAdvance(button.fullText())));
}

TEST(ElidedControls, ALabelOfTwoLinesEndsItsSecondInTheEllipsis) {
    const QString name = QStringLiteral("Zaterdagavond met de allerlangste namen die een programma kan krijgen.");
    ElidedLabel label;
    label.setMaximumLines(2);
    label.setFullText(name);
    label.show();
    // A third of the text's width asks for at least three lines where two are allowed. The first
    // breaks between words and the second has to carry the ellipsis.
    label.resize(label.fontMetrics().horizontalAdvance(name) / 3, 60);
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(name.startsWith(lines[0])) << "the first line holds the first words";
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // Both lines must fit by themselves. A shortened second line does not make up for a first one
    // that runs past the edge.
    for (const QString& line : lines) EXPECT_LE(label.fontMetrics().horizontalAdvance(line), label.width());
    EXPECT_EQ(label.toolTip(), name);
    label.resize(label.fontMetrics().horizontalAdvance(name) + 10, 60);
    EXPECT_EQ(label.text(), name) << "one line where it fits";

    // A menu with help of its own adds the whole choice while it is shortened.
    ElidedComboBox menu;
    menu.addItem(name);
    menu.setToolTip(QStringLiteral("Vorm van de fades"));
    menu.resize(160, menu.sizeHint().height());
    ASSERT_TRUE(menu.elides());
    // The menu's own help comes first and the full choice on a line below it. Once the choice fits
    // again that line has to go, since it would repeat what can be read already.
    EXPECT_EQ(menu.help(), QStringLiteral("Vorm van de fades\n") + name);
    menu.resize(menu.fontMetrics().horizontalAdvance(name) + 80, menu.sizeHint().height());
    EXPECT_EQ(menu.help(), QStringLiteral("Vorm van de fades"));
}

// A label whose text changes each second: a text of the same size is only repainted,
// a wider one gets the room it needs.
TEST(SteadyText, ANewTextOfTheSameSizeLeavesTheLayoutAlone) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* count = new QLabel;
    row->addWidget(count);
    row->addStretch(1);
    // Two texts of one size in whatever font is installed: of 62 letters and digits, two are as wide.
    QString first, second;
    std::map<int, QString> byWidth;
    const QString characters = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (const QChar character : characters) {
        const QString text = QString(character) + QStringLiteral(" s");
        const int width = QLabel(text).sizeHint().width();
        // The search stops at the first size hint seen before and takes both its texts. In a font
        // with digits of equal width that is "0 s" and "1 s", after two steps.
        if (const auto same = byWidth.find(width); same != byWidth.end()) {
            first = same->second;
            second = text;
            break;
        }
        byWidth[width] = text;
    }
    ASSERT_FALSE(second.isEmpty());
    // The first text and its layout are settled before the watches start, so that they count the
    // later changes alone.
    setSteadyText(*count, first);
    window.resize(400, 60);
    window.show();
    QApplication::processEvents();
    // A widget that wants another size makes Qt post a LayoutRequest to its parent. QLabel's own
    // setText asks for that even when the size stays the same, so a count of 0 here depends on
    // setSteadyText.
    test::EventWatch layouts(window, QEvent::LayoutRequest);
    test::EventWatch paints(*count);

    setSteadyText(*count, second);
    QApplication::processEvents();
    EXPECT_EQ(layouts.count, 0);
    EXPECT_GE(paints.count, 1);
    EXPECT_EQ(count->text(), second);

    // Three characters more than the text before. Now the layout must run, and the label has to
    // end at its size hint with the whole text inside it.
    const QString wider = QStringLiteral("10 ") + second;
    setSteadyText(*count, wider);
    QApplication::processEvents();
    EXPECT_GE(layouts.count, 1);
    EXPECT_EQ(count->size(), count->sizeHint());
    EXPECT_GE(count->contentsRect().width(), count->fontMetrics().horizontalAdvance(wider));
}
