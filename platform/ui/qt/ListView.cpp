/*
 * Shows the rows of a ListModel in a flat tree view and turns selection changes, resets, Enter and
 * double clicks into NMLISTVIEW notifications, sent through the signal Notify. The creation styles
 * are read once, in the constructor, while the extended styles stay in extendedStyle_, where the
 * delegate and the double click look them up when needed. The empty text and the status box are
 * painted onto the viewport after the base class has drawn the rows.
 */
#include "platform/ui/qt/ListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace parvex {
namespace {

// Draws the grid lines and underlines the row under the mouse when the styles ask for them.
class ListDelegate final : public QStyledItemDelegate {
public:
    // The view is passed as parent too, so that it deletes the delegate: setItemDelegate takes no
    // ownership.
    explicit ListDelegate(ListView& view) : QStyledItemDelegate(&view), view_(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base class has to fill the option first, as it sets the font that is underlined
        // here.
        if ((view_.ExtendedStyle() & LVS_EX_UNDERLINEHOT) &&
            (option->state & QStyle::State_MouseOver)) {
            option->font.setUnderline(true);
        }
    }
    // Room for a grid line below the text, so it never covers underscores.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 3);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted first, or its background would cover the lines. Each cell draws only
        // its right and bottom edges, so neighbours do not double them.
        QStyledItemDelegate::paint(painter, option, index);
        if (view_.ExtendedStyle() & LVS_EX_GRIDLINES) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Midlight));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    const ListView& view_;
};

}  // namespace

ListView::ListView(DWORD styles, QWidget* parent) : QTreeView(parent), model_(this) {
    // setModel also creates the selection model, so it must come before the connection to
    // selectionModel() below. Another setModel call would replace that object and leave the
    // connection behind.
    setModel(&model_);
    setItemDelegate(new ListDelegate(*this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // lets the view place a million rows without measuring them
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode((styles & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without tracking, the mouse is reported only while a button is held, and the row under it
    // could not be followed for the underline.
    setMouseTracking(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setVisible(!(styles & LVS_NOCOLUMNHEADER));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListView::OnSelectionChanged);
    // Emptying the list drops the selection without a selection change: say so all the same.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        NMLISTVIEW notification;
        notification.hdr.code = LVN_ITEMCHANGED;
        emit Notify(notification);
    });
}

void ListView::SetEmptyText(const QString& text) {
    emptyText_ = text;
    setAccessibleDescription(text);
    viewport()->update();
}

void ListView::SetStatusText(const QString& text) {
    statusText_ = text;
    // Once the status is cleared, screen readers get the empty text back as the description.
    setAccessibleDescription(text.isEmpty() ? emptyText_ : text);
    viewport()->update();
}

void ListView::paintEvent(QPaintEvent* event) {
    // The base class paints with a painter of its own on the viewport, so it must be done before
    // another one is opened there.
    QTreeView::paintEvent(event);
    if (model_.Rows() == 0 && !emptyText_.isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    }
    if (!statusText_.isEmpty()) {
        QPainter painter(viewport());
        // The box grows with the line breaks in the text; a long line adds no height. For two
        // lines, with a font height and line spacing of 16, the margin is 8 and the box is 2 * 16
        // + 2 * 8 = 48 high.
        const int lines = static_cast<int>(statusText_.count('\n')) + 1;
        const int margin = fontMetrics().height() / 2;
        const int height = lines * fontMetrics().lineSpacing() + 2 * margin;
        const QRect box(viewport()->rect().left() + margin,
                        viewport()->rect().bottom() - height - margin,
                        viewport()->rect().width() - 2 * margin, height);
        painter.fillRect(box, palette().color(QPalette::ToolTipBase));
        painter.setPen(palette().color(QPalette::ToolTipText));
        painter.drawRect(box);
        painter.drawText(box.adjusted(margin, margin, -margin, -margin),
                         Qt::AlignLeft | Qt::AlignVCenter, statusText_);
    }
}

void ListView::SetExtendedStyle(DWORD styles) {
    extendedStyle_ = styles;
    setAllColumnsShowFocus(styles & LVS_EX_FULLROWSELECT);
    viewport()->update();
}

// The selection model keeps its ranges in no useful order, and adjoining rows may lie in separate
// ranges. Sorting by first row lets one pass join them, comparing each run only with the last
// merged one.
std::vector<std::pair<int, int>> ListView::SelectedRuns() const {
    std::vector<std::pair<int, int>> runs;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        runs.emplace_back(range.top(), range.bottom());
    }
    std::ranges::sort(runs);
    std::vector<std::pair<int, int>> merged;
    for (const auto& run : runs) {
        // Both ends are inclusive, hence the + 1: 0-2 and 3-5 join into 0-5, while 0-2 and 4-5
        // stay apart. The max keeps the longer end when one run lies inside the other.
        if (!merged.empty() && run.first <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, run.second);
        } else {
            merged.push_back(run);
        }
    }
    return merged;
}

// One notification per change, naming the first newly selected row, or the first row that
// lost its selection when none was selected.
void ListView::OnSelectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
    const auto lowest = [](const QItemSelection& selection) {
        // -1 stands for an empty selection, which is how the caller knows to try the deselected
        // rows.
        int row = -1;
        for (const QItemSelectionRange& range : selection) {
            row = row < 0 ? range.top() : std::min(row, range.top());
        }
        return row;
    };
    NMLISTVIEW notification;
    notification.hdr.code = LVN_ITEMCHANGED;
    notification.iItem = lowest(selected);
    if (notification.iItem < 0) {
        notification.iItem = lowest(deselected);
    }
    emit Notify(notification);
}

void ListView::Activate(int row) {
    NMLISTVIEW notification;
    notification.hdr.code = LVN_ITEMACTIVATE;
    notification.iItem = row;
    emit Notify(notification);
}

// A list control makes no row current by itself when it gets the focus: a row that nobody
// chose would look chosen, faintly, while nothing is selected.
void ListView::focusInEvent(QFocusEvent* event) {
    // Taken before the base class runs, because its handler makes a row current when there is
    // none. A current row that was there before is kept.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    if (!hadCurrent && !selectionModel()->hasSelection()) {
        selectionModel()->clearCurrentIndex();
    }
}

void ListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();  // Enter on the list activates; it does not end the dialog
        // Enter is reported even when no row is current, with -1 as the row, so receivers must
        // check iItem before using it.
        Activate(currentIndex().isValid() ? currentIndex().row() : -1);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    // The event's position is in viewport coordinates, as indexAt expects. A double click below
    // the last row gives an invalid index and activates nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && (extendedStyle_ & LVS_EX_TWOCLICKACTIVATE)) {
        Activate(index.row());
    }
}

}  // namespace parvex
