/*
 * Checks the manual from file to window: splitting the text into chapters, turning a chapter body
 * into blocks and inline HTML, and searching and selecting in the help view. ManualFolder puts a
 * test's own text where the resources root is looked up, and has to exist before anything reads
 * the manual. The parsing and search rules are tested as plain functions on literals, and the
 * widgets are then checked on small manuals.
 */
#include "Core/AppLanguage.h"
#include "Core/PathRoots.h"
#include "Views/Help/HelpChapter.h"
#include "Views/Help/HelpChapterView.h"
#include "Views/Help/HelpView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;
using Kind = HelpChapterView::Block::Kind;

namespace {

// A manual folder of the test's own, found through the resources root; the interface
// speaks Dutch, whatever the machine's locale, unless a test switches it.
class ManualFolder {
public:
    // The environment variable and the language hold for the whole process. The destructor takes
    // back only the variable, so a test that switches language has to set it back itself.
    ManualFolder() {
        qputenv("VORN_RESOURCES", folder.path().toUtf8());
        AppLanguage::shared().set("nl");
    }
    ~ManualFolder() { qunsetenv("VORN_RESOURCES"); }
    void write(const QString& name, const QByteArray& bytes) {
        // Made at the first write, so a ManualFolder nothing was written to serves as the case of
        // a missing manual. Writing the same name again replaces the file.
        QDir().mkpath(folder.path() + "/manual");
        QFile file(folder.path() + "/manual/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir folder;
};

// Builds the expected list from title and body literals, so a whole parse result can be compared
// at once.
QList<HelpChapter> chapters(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<HelpChapter> result;
    for (const auto& [title, body] : list) result.push_back({title, body});
    return result;
}

} // namespace

TEST(HelpChapter, ChaptersStartAtNumberSignAndBlankInTheFirstColumn) {
    // Text before the first chapter is dropped. An indented number sign, or one without a blank
    // after it, stays in the body; "# " alone starts a chapter with an empty title, and trailing
    // blanks in a title are kept.
    EXPECT_EQ(HelpChapter::parseText("voorwoord\n# Een\nregel 1\n  # geen hoofdstuk\n#Ook geen\n# \n# Drie  \nx"),
              chapters({{"Een", "regel 1\n  # geen hoofdstuk\n#Ook geen"}, {"", ""}, {"Drie  ", "x"}}));
    // The second character of "## " is no blank, so this line starts no chapter and the result is
    // empty.
    EXPECT_TRUE(HelpChapter::parseText("alleen tekst\n## en een kopje").isEmpty());
    // Every line ending counts on its own: CR LF leaves an empty line between.
    EXPECT_EQ(HelpChapter::splitLines(QString::fromUtf8("a\r\nb\x0b" "c\x0c" "d\re") + QChar(0x85) + "f" +
                                      QChar(0x2028) + "g" + QChar(0x2029) + "h"),
              (QStringList{"a", "", "b", "c", "d", "e", "f", "g", "h"}));
    // CR and LF each end a line, so an empty line follows the title and the body starts with a
    // line feed.
    EXPECT_EQ(HelpChapter::parseText("# T\r\nregel"), chapters({{"T", "\nregel"}}));
}

TEST(HelpChapter, ReadsTheFileOfTheInterfaceLanguage) {
    ManualFolder manual;
    manual.write("help-nl.md", "# Nederlands\ntekst\n");
    manual.write("help-en.md", "# English\ntext\n");
    EXPECT_EQ(HelpChapter::parse("en"), chapters({{"English", "text\n"}}));
    // Only the exact code "en" picks the English file here; another language, other capitals or an
    // empty code give the Dutch one.
    for (const char* code : {"nl", "de", "EN", ""})
        EXPECT_EQ(HelpChapter::parse(code), chapters({{"Nederlands", "tekst\n"}})) << code;

    // Read once per code per run: a changed file shows after a restart.
    EXPECT_EQ(HelpChapter::chapters("nl").first().title, "Nederlands");
    manual.write("help-nl.md", "# Nieuw\n");
    EXPECT_EQ(HelpChapter::chapters("nl").first().title, "Nederlands");
}

TEST(HelpChapter, AMissingOrUnreadableManualGivesOneChapterInTheInterfaceLanguage) {
    ManualFolder manual;
    const QList<HelpChapter> missing = HelpChapter::parse("nl");
    EXPECT_EQ(missing, chapters({{"Vorn Playout", "De handleiding is niet gevonden in de app."}}));

    // The byte c3 announces a second byte that 28 cannot be, so the file is not valid UTF-8. The
    // whole manual is then refused, even though its title line could be read.
    manual.write("help-nl.md", "# Kapot\n\xc3\x28 tekst");
    EXPECT_EQ(HelpChapter::parse("nl"), missing);

    AppLanguage::shared().set("en");
    EXPECT_EQ(HelpChapter::parse("en"), chapters({{"Vorn Playout", "The manual was not found in the app."}}));
    // Set back by hand, since the language is shared and later tests expect Dutch.
    AppLanguage::shared().set("nl");
}

TEST(HelpChapter, TheShippedManualsHaveChapters) {
    // Without the variable the program finds its own resources folder, so this reads the real
    // manuals.
    qunsetenv("VORN_RESOURCES");
    for (const char* code : {"nl", "en"}) {
        const QList<HelpChapter> list = HelpChapter::parse(code);
        // An ASSERT, because first() below needs a list that is not empty; the message names the
        // folder that was searched.
        ASSERT_GE(list.size(), 5) << code << " " << PathRoots::resources().toStdString();
        EXPECT_NE(list.first().title, "Vorn Playout") << code; // not the not-found chapter
        for (const HelpChapter& chapter : list) {
            EXPECT_FALSE(chapter.title.trimmed().isEmpty()) << code;
            EXPECT_FALSE(HelpChapterView::blocks(chapter.body).isEmpty()) << chapter.title.toStdString();
        }
    }
    // Both languages tell the same chapters.
    EXPECT_EQ(HelpChapter::parse("nl").size(), HelpChapter::parse("en").size());
}

TEST(HelpChapterView, BlocksFromTrimmedLines) {
    using Block = HelpChapterView::Block;
    // Lines are trimmed first, so "\t- drie" still joins the list. Each text line is a paragraph
    // of its own. A blank line, a text line or a heading ends a list, which is why "vier" and
    // "vijf" stand alone, and "-geen punt" is text because no blank follows the dash.
    const QList<Block> blocks = HelpChapterView::blocks(
        "eerste alinea\n  tweede alinea  \n\n- een\n- twee\n\t- drie\n\n- vier\n\n- vijf\nna de lijst\n## Kopje\n- zes\n"
        "## Kopje **twee**\n-geen punt\n");
    const QList<Block> expected{
        {Kind::paragraph, "eerste alinea", {}},
        {Kind::paragraph, "tweede alinea", {}},
        {Kind::bullets, {}, {"een", "twee", "drie"}},
        {Kind::bullets, {}, {"vier"}},
        {Kind::bullets, {}, {"vijf"}},
        {Kind::paragraph, "na de lijst", {}},
        {Kind::heading, "Kopje", {}},
        {Kind::bullets, {}, {"zes"}},
        {Kind::heading, "Kopje **twee**", {}},
        {Kind::paragraph, "-geen punt", {}},
    };
    EXPECT_EQ(blocks, expected);
}

TEST(HelpChapterView, InlineMarkup) {
    struct Case {
        const char* markup;
        const char* html;
    };
    // Markup without a closing partner stays as typed, as do underscores inside a word and
    // asterisks between blanks. Code spans come before other markup, so the asterisks in them are
    // kept. HTML in the source is escaped, and a javascript link keeps its text but gets no
    // anchor; the inner brackets of alert(1) belong to the address and leave no stray one behind.
    const Case cases[] = {
        {"een **vet** woord", "een <b>vet</b> woord"},
        {"__vet__ en *schuin* en _ook_", "<b>vet</b> en <i>schuin</i> en <i>ook</i>"},
        {"***beide***", "<b><i>beide</i></b>"},
        {"druk `Ctrl+I` in", "druk <code>Ctrl+I</code> in"},
        {"`a **niet** <b>`", "<code>a **niet** &lt;b&gt;</code>"},
        {"[site](https://example.org/a?b=1&c=2)", "<a href=\"https://example.org/a?b=1&amp;c=2\">site</a>"},
        {"[**vet** link](https://example.org)", "<a href=\"https://example.org\"><b>vet</b> link</a>"},
        {"<https://example.org>", "<a href=\"https://example.org\">https://example.org</a>"},
        {"[script](javascript:alert(1))", "script"},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"<b>geen html</b>", "&lt;b&gt;geen html&lt;/b&gt;"},
        {"los * sterretje en 2 * 3", "los * sterretje en 2 * 3"},
        {"**niet gesloten", "**niet gesloten"},
        {"bestand_naam_met_streep", "bestand_naam_met_streep"},
        {"\\*letterlijk\\*", "*letterlijk*"},
        {"`open code", "`open code"},
        {"[geen link]", "[geen link]"},
    };
    for (const Case& c : cases) EXPECT_EQ(HelpChapterView::inlineText(c.markup), c.html) << c.markup;
}

TEST(HelpChapterView, DrawsTitleHeadingsParagraphsAndLists) {
    HelpChapterView view({"Titel *plat*", "## Kop **plat**\neen **vet** woord\ntweede\n- a\n- b"});
    const QLabel* title = view.findChild<QLabel*>("chapterTitle");
    ASSERT_NE(title, nullptr);
    // Titles and headings are plain text, so asterisks in them show as typed, while paragraphs
    // carry the HTML made from the markup.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), "Titel *plat*");
    EXPECT_TRUE(title->font().bold());
    const QLabel* heading = view.findChild<QLabel*>("heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->textFormat(), Qt::PlainText);
    EXPECT_EQ(heading->text(), "Kop **plat**");
    const QList<QLabel*> paragraphs = view.findChildren<QLabel*>("paragraph");
    ASSERT_EQ(paragraphs.size(), 2); // two lines stay two paragraphs
    EXPECT_TRUE(paragraphs[0]->text().contains("<b>vet</b>"));
    EXPECT_TRUE(paragraphs[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(view.findChildren<QLabel*>("bulletItem").size(), 2);
    // Both items sit in one list widget; a widget per item would mean the block had been split.
    EXPECT_EQ(view.findChildren<QWidget*>("bullets").size(), 1);
}

TEST(HelpView, SearchFiltersAndKeepsOrMovesTheSelection) {
    const QList<HelpChapter> list = chapters({{"Start", "Welkom"},
                                              {"Spelers", "Player A en B"},
                                              {"Carts", "vier carts"},
                                              {"Jingles", "pads"},
                                              {"Logboek", "regels"},
                                              {"Café", "crème"},
                                              {"Sneltoetsen", "ctrl"},
                                              {"Bibliotheek", "Café-muziek"}});
    // An entry pairs a chapter with its place in the full list. Comparing those places shows that
    // filtering does not renumber the chapters.
    auto indices = [](const QList<HelpView::Entry>& entries) {
        QList<int> result;
        for (const auto& entry : entries) result.push_back(entry.first);
        return result;
    };
    EXPECT_EQ(indices(HelpView::visibleChapters(list, "")), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The search text is trimmed and compared without regard to case, and it looks in the body
    // too: "player a" is found in "Player A en B".
    EXPECT_EQ(indices(HelpView::visibleChapters(list, "  PLAYER a ")), (QList<int>{1}));
    EXPECT_EQ(indices(HelpView::visibleChapters(list, "café")), (QList<int>{5, 7}));
    EXPECT_TRUE(HelpView::visibleChapters(list, "cafe").isEmpty()); // accents count

    const auto visible = HelpView::visibleChapters(list, "café");
    // A chosen chapter stays chosen while it is among the results. Otherwise the first result
    // takes over, here 5 out of 5 and 7. With no results the old choice stays, so a failed search
    // does not empty the pane.
    EXPECT_EQ(HelpView::selectionAfterSearch(HelpView::visibleChapters(list, "carts"), 2), 2);
    EXPECT_EQ(HelpView::selectionAfterSearch(visible, 2), 5);
    EXPECT_EQ(HelpView::selectionAfterSearch(visible, std::nullopt), 5);
    EXPECT_EQ(HelpView::selectionAfterSearch({}, 2), 2);
    EXPECT_EQ(HelpView::selectionAfterSearch({}, std::nullopt), std::nullopt);
}

TEST(HelpView, TheWindowContent) {
    ManualFolder manual;
    // Written before the view is made, since the view has its chapters from the start.
    manual.write("help-nl.md", "# Een\neerste\n# Twee\ntweede **hoofdstuk**\n# Drie\nderde\n");
    HelpView view;
    EXPECT_EQ(view.searchField()->placeholderText(), "Zoek in de handleiding");
    EXPECT_EQ(view.chapterList()->count(), 3);
    EXPECT_EQ(view.selection(), std::nullopt);
    // With nothing chosen the detail is itself a label; with a chapter chosen it is a widget that
    // holds a HelpChapterView.
    auto* empty = qobject_cast<QLabel*>(view.detail());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "Kies een hoofdstuk");

    view.chapterList()->setCurrentRow(1);
    EXPECT_EQ(view.selection(), 1);
    auto* shown = view.detail()->findChild<HelpChapterView*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->chapter().title, "Twee");

    view.searchField()->setText("derde");
    EXPECT_EQ(view.chapterList()->count(), 1);
    // The match is in row 0 of the filtered list, but the selection is its place in the whole
    // manual, 2.
    EXPECT_EQ(view.selection(), 2);
    view.searchField()->setText("niets hiervan");
    EXPECT_EQ(view.chapterList()->count(), 0);
    EXPECT_EQ(view.selection(), 2);
    // Looked up again, because the earlier pointer belongs to the view that showed "Twee".
    EXPECT_EQ(view.detail()->findChild<HelpChapterView*>()->chapter().title, "Drie");
}

TEST(HelpView, AManualWithoutChaptersShowsTheEmptyPane) {
    ManualFolder manual;
    manual.write("help-nl.md", "geen hoofdstukken hier\n");
    HelpView view;
    EXPECT_EQ(view.chapterList()->count(), 0);
    view.setSelection(0); // out of range: still the empty pane
    EXPECT_NE(qobject_cast<QLabel*>(view.detail()), nullptr);
}
