#pragma once

#include <QTreeView>

#include "platform/ui/Win.h"
#include "platform/ui/qt/ListModel.h"

namespace parvex {

// The report-style list control: a flat QTreeView over a ListModel. It reports selection
// changes and activation (double click, Enter) as list notifications.
class ListView final : public QTreeView {
    Q_OBJECT

public:
    ListView(DWORD styles, QWidget* parent);

    ListModel& Model() { return model_; }
    const ListModel& Model() const { return model_; }
    void SetExtendedStyle(DWORD styles);
    DWORD ExtendedStyle() const { return extendedStyle_; }

    // A line or two shown in the middle of the list while it has no rows (progress, or why
    // it is empty); screen readers get it as the list's description.
    void SetEmptyText(const QString& text);

    // A line or two shown in a box at the foot of the list, over its rows (the progress of
    // an action on them); empty hides it.
    void SetStatusText(const QString& text);

    // Selected rows, lowest first, as merged intervals [first, last].
    std::vector<std::pair<int, int>> SelectedRuns() const;

signals:
    void Notify(const parvex::NMLISTVIEW& notification);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void Activate(int row);

    ListModel model_;
    DWORD extendedStyle_ = 0;
    QString emptyText_;
    QString statusText_;
};

}  // namespace parvex
