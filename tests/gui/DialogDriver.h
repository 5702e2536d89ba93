#pragma once

// Drives the main dialog the way a person does, headless, with the file manager replaced by
// a recorder.

#include <QLineEdit>
#include <QtTest>
#include <optional>
#include <tuple>
#include <vector>

#include "app/ParvexDlg.h"
#include "app/Settings.h"
#include "platform/ui/qt/ListView.h"
#include "res/resource.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/RecordingMessages.h"
#include "tests/gui/RecordingShell.h"

namespace parvex::test {

// A temporary tree's path as an edit box shows it.
inline QString Q(const std::string& path) {
    return QString::fromStdString(path);
}

struct Row {
    QString primary, secondary;
    LPARAM side;
    bool operator<(const Row& other) const {
        return std::tie(primary, secondary, side) <
               std::tie(other.primary, other.secondary, other.side);
    }
    bool operator==(const Row&) const = default;
};

inline std::vector<Row> Rows(const CListCtrl& list) {
    std::vector<Row> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        rows.push_back({QString(list.GetItemText(i, 0)), QString(list.GetItemText(i, 1)),
                        list.GetItemData(i)});
    }
    return rows;
}

class Dialog {
public:
    Dialog() { Open(); }
    // A dialog that starts as the program does: the roots given on the command line, the rest
    // remembered in the settings file at `settingsPath`.
    explicit Dialog(const QString& settingsPath, const QStringList& roots = {})
        : settings(std::in_place, settingsPath) {
        dlg.m_startUp = {Strings(roots), &*settings};
        Open();
    }
    void Start(const QString& primary, const QString& secondary) {
        Edit(IDC_PRIMARY)->setText(primary);
        Edit(IDC_SECONDARY)->setText(secondary);
        QTest::mouseClick(dlg.GetControl(IDC_START), Qt::LeftButton);
        WaitForRun();
    }
    // START runs off the GUI thread: wait, with the event loop going, until it has ended.
    void WaitForRun() {
        if (!QTest::qWaitFor([this] { return !dlg.Running(); }, 60000)) {
            QFAIL("the comparison did not end");
        }
    }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(dlg.GetControl(id)); }
    QString Caption(int column) {
        return dlg.m_resultsList.GetView()->model()->headerData(column, Qt::Horizontal).toString();
    }
    // Rows of "missing file" differences, as a run of these roots would have shown them.
    void ShowRows(const std::string& primaryRoot, const std::string& secondaryRoot,
                  const std::vector<std::pair<std::string, Side>>& paths) {
        ComparisonRun::Outcome outcome;
        for (const auto& [path, side] : paths) {
            outcome.rows.Add({side, DifferenceKind::MissingFile, 0, path});
        }
        dlg.ShowOutcome(std::move(outcome), primaryRoot, secondaryRoot);
    }
    void Select(int row) { dlg.m_resultsList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    void Explore() { QTest::mouseClick(dlg.GetControl(IDC_EXPLORE), Qt::LeftButton); }
    // A click on "Copy", whatever the button's state; Copy runs off the GUI thread, so this
    // waits, with the event loop going, until it has ended.
    void Copy() {
        dlg.GetControl(IDC_COPY)->setEnabled(true);
        QTest::mouseClick(dlg.GetControl(IDC_COPY), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return !dlg.Copying(); }, 60000)) {
            QFAIL("the copy did not end");
        }
    }
    // The first line of each message shown.
    QStringList Headlines() const {
        QStringList lines;
        for (const QString& message : messages.shown) {
            lines.push_back(message.section('\n', 0, 0));
        }
        return lines;
    }
    // The row whose path cell holds `path`, or -1.
    int FindRow(const QString& path) const {
        const CListCtrl& list = dlg.m_resultsList;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemText(i, list.GetItemData(i) ? 1 : 0) == path) {
                return i;
            }
        }
        return -1;
    }

    RecordingShell shell;
    RecordingMessages messages;
    std::optional<Settings> settings;  // outlives the dialog, which saves its place on closing
    CParvexDlg dlg;

private:
    void Open() {
        dlg.SetShell(shell);
        dlg.SetMessageSink(messages);
        dlg.Create();
        dlg.show();
    }
};

}  // namespace parvex::test
