#pragma once

#include "Core/PlaylistItem.h"
#include "Views/Editor/MarkerKind.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace vorn {

class EditorView;

// The six markers of the edited item below the track editor's transport: each with its
// time, nudges of a tenth, "Op cursor" (a tap while the item plays), "Wis", and for the
// intro a suggestion. The line above shows the feedback of the last tap.
class MarkerTable : public QWidget {
    Q_OBJECT
public:
    static QString markerText(MarkerKind kind, const PlaylistItem& item);
    static bool clearable(MarkerKind kind, const PlaylistItem& item);
    static void nudge(MarkerKind kind, double by, PlaylistItem& item);

    explicit MarkerTable(EditorView& editor, QWidget* parent = nullptr);

    struct Row {
        QLabel* time = nullptr;
        QPushButton* earlier = nullptr;
        QPushButton* later = nullptr;
        QPushButton* set = nullptr;
        QPushButton* clear = nullptr;
        QPushButton* suggest = nullptr; // the intro row only
        QLabel* name = nullptr;
    };
    const Row& row(MarkerKind kind) const { return rows[size_t(kind)]; }
    QLabel* infoLine() const { return info; }
    bool lit(MarkerKind kind) const;

private:
    void build();
    void refresh();
    void retranslate();

    EditorView& editor;
    QLabel* info = nullptr;
    std::vector<Row> rows;
};

} // namespace vorn
