/*
 * Draws a manual chapter in two passes. First blocks() cuts the body, line by line, into headings,
 * paragraphs and bullet lists; then the constructor makes one widget per block in a vertical
 * column. Paragraphs and bullet items go through richLine() and inlineText() to InlineReader,
 * which turns inline marks into HTML by recursive descent over index ranges of one string. Titles
 * and headings skip that step and are shown as plain text, marks included.
 */
#include "Views/Help/HelpChapterView.h"

#include "Views/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace vorn {

namespace {

// A small reader of the common inline markup: backslash escapes, code spans, links and
// autolinks, strong and plain emphasis with * or _. Unmatched marks stay as typed, so a
// line can never fail to render. The output is escaped HTML for a rich-text label.
class InlineReader {
public:
    // Only a reference is kept, so the source string must outlive the reader.
    explicit InlineReader(const QString& source) : text(source) {}

    // Renders the half-open range from..to; the indexes count in the whole text, also in nested
    // calls. Each helper appends its output and returns the index to read next, which is always
    // past i, so the loop ends even on unmatched marks.
    QString render(qsizetype from, qsizetype to) const {
        QString out;
        qsizetype i = from;
        while (i < to) {
            const QChar c = text.at(i);
            // The backslash is dropped only before a character that Qt classes as punctuation: \*
            // gives a plain star, while C:\dir keeps its backslash, as does one at the end of the
            // range.
            if (c == QLatin1Char('\\') && i + 1 < to && text.at(i + 1).isPunct()) {
                out += escaped(text.at(i + 1));
                i += 2;
            } else if (c == QLatin1Char('`')) {
                i = codeSpan(i, to, out);
            } else if (c == QLatin1Char('[')) {
                i = link(i, to, out);
            } else if (c == QLatin1Char('<')) {
                i = autolink(i, to, out);
            } else if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
                i = emphasis(i, to, out);
            } else {
                out += escaped(c);
                ++i;
            }
        }
        return out;
    }

private:
    static QString escaped(QChar c) {
        switch (c.unicode()) {
        case '<': return QStringLiteral("&lt;");
        case '>': return QStringLiteral("&gt;");
        case '&': return QStringLiteral("&amp;");
        case '"': return QStringLiteral("&quot;");
        default: return QString(c);
        }
    }
    static QString escaped(const QString& s) {
        QString out;
        for (const QChar c : s) out += escaped(c);
        return out;
    }

    // Counts the marks from i on without looking past the range, so a run that crosses the end of
    // a nested label or emphasis counts only its inner part.
    qsizetype runLength(qsizetype i, qsizetype to, QChar mark) const {
        qsizetype n = 0;
        while (i + n < to && text.at(i + n) == mark) ++n;
        return n;
    }

    // A span closes at a run of exactly as many backticks as opened it; shorter and longer runs
    // are content. With two opening backticks, then a, one backtick, b and two backticks, the
    // single one is skipped and the code is a`b. Without a match only the opening run is written
    // out, and reading goes on right after it.
    qsizetype codeSpan(qsizetype i, qsizetype to, QString& out) const {
        const qsizetype n = runLength(i, to, QLatin1Char('`'));
        for (qsizetype j = i + n; j < to;) {
            const qsizetype m = runLength(j, to, QLatin1Char('`'));
            if (m == 0) { ++j; continue; }
            if (m == n) {
                QString code = text.mid(i + n, j - i - n);
                // One space on each side is taken off, so code that itself begins or ends with a
                // backtick can be written with padding. Code of nothing but spaces keeps them.
                if (code.size() >= 2 && code.startsWith(QLatin1Char(' ')) && code.endsWith(QLatin1Char(' ')) &&
                    !code.trimmed().isEmpty())
                    code = code.mid(1, code.size() - 2);
                out += QStringLiteral("<code>") + escaped(code) + QStringLiteral("</code>");
                return j + m;
            }
            j += m;
        }
        out += QString(n, QLatin1Char('`'));
        return i + n;
    }

    // The scheme must be present and one of three, so a relative path or a bare word is refused.
    static bool linkable(const QString& target) {
        const QUrl url(target, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http") ||
                                 scheme == QLatin1String("mailto"));
    }

    // The inner text is inserted as it is, so callers must pass finished HTML: link() gives a
    // rendered label, autolink() an escaped target. The address is percent-encoded and then
    // escaped, because an & in it stands inside an attribute.
    QString anchor(const QString& target, const QString& inner) const {
        return QStringLiteral("<a href=\"") + escaped(QString::fromLatin1(QUrl(target).toEncoded())) +
               QStringLiteral("\">") + inner + QStringLiteral("</a>");
    }

    qsizetype link(qsizetype i, qsizetype to, QString& out) const {
        // [label](target): the label may hold other marks, brackets nest.
        int depth = 0;
        qsizetype close = -1;
        // The scan starts on the opening bracket itself, which brings the depth to 1. In [a [b] c]
        // it goes 1, 2, 1, 0, and the bracket that reaches 0 closes the label. A backslash skips
        // the character after it.
        for (qsizetype j = i; j < to; ++j) {
            const QChar c = text.at(j);
            if (c == QLatin1Char('\\')) { ++j; continue; }
            if (c == QLatin1Char('`')) { // a code span hides brackets
                const qsizetype n = runLength(j, to, c);
                const qsizetype end = text.indexOf(QString(n, c), j + n);
                if (end >= 0 && end < to) j = end + n - 1;
                continue;
            }
            if (c == QLatin1Char('[')) ++depth;
            if (c == QLatin1Char(']') && --depth == 0) { close = j; break; }
        }
        // Without a "(" directly after the label this is no link. Only the bracket is written, and
        // the label's text is then read as ordinary inline text, so marks in it still work.
        if (close < 0 || close + 1 >= to || text.at(close + 1) != QLatin1Char('(')) {
            out += QLatin1Char('[');
            return i + 1;
        }
        // The target ends at the parenthesis that balances the opening one.
        qsizetype end = -1;
        // Counting starts at 1 for the parenthesis already passed, so (a_(b)) goes 1, 2, 1, 0 and
        // the target is a_(b).
        int parens = 1;
        for (qsizetype j = close + 2; j < to; ++j) {
            const QChar c = text.at(j);
            if (c == QLatin1Char('\\')) { ++j; continue; }
            if (c == QLatin1Char('(')) ++parens;
            if (c == QLatin1Char(')') && --parens == 0) { end = j; break; }
        }
        if (end < 0) {
            out += QLatin1Char('[');
            return i + 1;
        }
        QString target = text.mid(close + 2, end - close - 2).trimmed();
        if (target.startsWith(QLatin1Char('<')) && target.endsWith(QLatin1Char('>')))
            target = target.mid(1, target.size() - 2);
        // The label is rendered on its own range, without the brackets, so emphasis inside it
        // can't pair with a mark outside.
        const QString label = render(i + 1, close);
        // Only web and mail addresses become clickable; any other target shows its label.
        out += linkable(target) ? anchor(target, label) : label;
        return end + 1;
    }

    // Text between angle brackets becomes a link only if it has no space and linkable() accepts
    // it. Otherwise just the "<" is written, escaped, and reading goes on behind it, so "a < b"
    // stays as typed.
    qsizetype autolink(qsizetype i, qsizetype to, QString& out) const {
        const qsizetype end = text.indexOf(QLatin1Char('>'), i + 1);
        if (end > i && end < to) {
            const QString target = text.mid(i + 1, end - i - 1);
            if (!target.contains(QLatin1Char(' ')) && linkable(target)) {
                out += anchor(target, escaped(target));
                return end + 1;
            }
        }
        out += escaped(text.at(i));
        return i + 1;
    }

    // An opening run must have a non-space character after it within the range, and a closing run
    // one before it. That keeps the stars in "2 * 3 * 4" as plain text.
    bool leftFlanking(qsizetype i, qsizetype n, qsizetype to) const {
        return i + n < to && !text.at(i + n).isSpace();
    }
    bool rightFlanking(qsizetype j) const { return j > 0 && !text.at(j - 1).isSpace(); }

    // An underscore inside a word (file_name) is no mark.
    bool intraword(qsizetype i, qsizetype n, qsizetype to) const {
        return i > 0 && text.at(i - 1).isLetterOrNumber() && i + n < to && text.at(i + n).isLetterOrNumber();
    }

    // Gives the start of the first run that has at least n marks and can close, or -1. Escaped
    // characters and closed code spans are jumped over, so a star inside code ends nothing. A run
    // that doesn't qualify is skipped whole, not retried from its second mark.
    qsizetype findCloser(qsizetype from, qsizetype to, QChar mark, qsizetype n) const {
        for (qsizetype j = from; j < to; ++j) {
            const QChar c = text.at(j);
            if (c == QLatin1Char('\\')) { ++j; continue; }
            if (c == QLatin1Char('`')) {
                const qsizetype m = runLength(j, to, c);
                const qsizetype end = text.indexOf(QString(m, c), j + m);
                if (end >= 0 && end < to) j = end + m - 1;
                continue;
            }
            if (c != mark) continue;
            const qsizetype m = runLength(j, to, mark);
            if (m >= n && rightFlanking(j) && !(mark == QLatin1Char('_') && intraword(j, m, to))) return j;
            j += m - 1;
        }
        return -1;
    }

    // Only n marks of the closing run are used up; what is left of it is read again by render().
    // So *a** gives an italic a followed by a plain star.
    qsizetype emphasis(qsizetype i, qsizetype to, QString& out) const {
        const QChar mark = text.at(i);
        const qsizetype run = runLength(i, to, mark);
        if (!leftFlanking(i, run, to) || (mark == QLatin1Char('_') && intraword(i, run, to))) {
            out += QString(run, mark);
            return i + run;
        }
        // Strongest first: *** as strong emphasis, ** as strong, * as emphasis.
        for (qsizetype n = std::min<qsizetype>(run, 3); n >= 1; --n) {
            // In **a* no closing run of two is found, so n drops to 1 and the single star closes.
            // The one opening mark too many is written in front: a plain star, then an italic a.
            const qsizetype close = findCloser(i + run, to, mark, n);
            if (close < 0) continue;
            const QString inner = render(i + run, close);
            const QString open = n == 3 ? QStringLiteral("<b><i>") : n == 2 ? QStringLiteral("<b>") : QStringLiteral("<i>");
            const QString shut = n == 3 ? QStringLiteral("</i></b>") : n == 2 ? QStringLiteral("</b>") : QStringLiteral("</i>");
            out += QString(run - n, mark) + open + inner + shut;
            return close + n;
        }
        out += QString(run, mark);
        return i + run;
    }

    const QString& text;
};

// The format is passed explicitly because a label left to detect it could take a title with angle
// brackets for HTML.
QLabel* textLabel(const QString& text, Qt::TextFormat format, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(format);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                   Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A font has its size in pixels or in points, and pixelSize() is -1 for the latter, so the unit in
// use is scaled. Adding 0.5 rounds to the nearest pixel: 13 at 1.3 is 16.9 and becomes 17.
QFont scaled(const QFont& base, double factor, bool bold) {
    QFont font = base;
    if (base.pixelSize() > 0) font.setPixelSize(int(base.pixelSize() * factor + 0.5));
    else font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

QString richLine(const QString& text) {
    // White space of the line is kept as typed.
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + HelpChapterView::inlineText(text) +
           QStringLiteral("</span>");
}

} // namespace

QString HelpChapterView::inlineText(const QString& text) { return InlineReader(text).render(0, text.size()); }

// Each non-blank line is a block of its own, so lines are not joined into paragraphs; only "- "
// lines that follow each other share one block. "- a", "- b", a blank line and "c" give one list
// of a and b, then paragraph c.
QList<HelpChapterView::Block> HelpChapterView::blocks(const QString& body) {
    QList<Block> result;
    QStringList pending;
    // Must run before another block is added and once at the end, or a list would land after the
    // text that follows it or be lost. With nothing pending it adds nothing, so blank lines leave
    // no empty lists.
    auto flush = [&] {
        if (pending.isEmpty()) return;
        result.push_back({Block::Kind::bullets, {}, pending});
        pending.clear();
    };
    for (const QString& raw : HelpChapter::splitLines(body)) {
        // Trimming comes before the tests, so an indented "- " is an ordinary bullet without
        // nesting, and a dash with only spaces after it becomes a paragraph.
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            flush();
        } else if (line.startsWith(QLatin1String("## "))) {
            flush();
            result.push_back({Block::Kind::heading, line.mid(3), {}});
        } else if (line.startsWith(QLatin1String("- "))) {
            pending.push_back(line.mid(2));
        } else {
            flush();
            result.push_back({Block::Kind::paragraph, line, {}});
        }
    }
    flush();
    return result;
}

// The chapter is stored before the body runs, which blocks() needs because it reads the stored
// copy.
HelpChapterView::HelpChapterView(HelpChapter chapter, QWidget* parent) : QWidget(parent), shown(std::move(chapter)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QLabel* title = textLabel(shown.title, Qt::PlainText, this);
    title->setObjectName(QStringLiteral("chapterTitle"));
    title->setFont(scaled(font(), 2.0, true));
    column->addWidget(title);

    const QColor secondary = grey(0.6); // the panel's palette is not ours yet while building
    for (const Block& block : blocks()) {
        switch (block.kind) {
        case Block::Kind::heading: {
            column->addSpacing(8);
            QLabel* heading = textLabel(block.text, Qt::PlainText, this);
            heading->setObjectName(QStringLiteral("heading"));
            heading->setFont(scaled(font(), 1.3, true));
            column->addWidget(heading);
            break;
        }
        case Block::Kind::paragraph: {
            QLabel* paragraph = textLabel(richLine(block.text), Qt::RichText, this);
            paragraph->setObjectName(QStringLiteral("paragraph"));
            column->addWidget(paragraph);
            break;
        }
        case Block::Kind::bullets: {
            auto* list = new QWidget(this);
            list->setObjectName(QStringLiteral("bullets"));
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(6);
            for (const QString& item : block.items) {
                auto* row = new QHBoxLayout;
                row->setSpacing(8);
                auto* dot = new QLabel(QStringLiteral("•"), list);
                QPalette dim = dot->palette();
                dim.setColor(QPalette::WindowText, secondary);
                dot->setPalette(dim);
                dot->setAlignment(Qt::AlignTop);
                // Dot and text are both aligned to the top, so the dot stays beside the first line
                // when an item wraps.
                row->addWidget(dot, 0, Qt::AlignTop);
                QLabel* text = textLabel(richLine(item), Qt::RichText, list);
                text->setObjectName(QStringLiteral("bulletItem"));
                row->addWidget(text, 1, Qt::AlignTop);
                rows->addLayout(row);
            }
            column->addWidget(list);
            break;
        }
        }
    }
    // Takes up spare height at the bottom, so the blocks stay together at the top.
    column->addStretch(1);
}

} // namespace vorn
