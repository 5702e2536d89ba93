// START off the GUI thread: the window answers and shows progress while a run is held at a
// gate in the file system, Stop, Esc and closing end it, and a finished run gives exactly
// the engine's result.

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/DifferenceRows.h"
#include "engine/Compare.h"
#include "res/resource.h"
#include "tests/gui/DialogDriver.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Gate.h"

using namespace parvex;
using parvex::test::Dialog;

namespace {

// Two generated trees in memory, each listing held at the gate after the first few.
struct GatedTrees {
    GatedTrees() {
        std::string primary, secondary;
        for (int folder = 0; folder < 40; ++folder) {
            const std::string name = "f" + std::to_string(folder);
            primary += name + "/{a:1 b:2 c:3} ";
            secondary += name + "/{a:1 b:" + std::to_string(folder % 3 == 0 ? 5 : 2) + "} ";
        }
        files.AddRoot("/p", primary + "only-p:1");
        files.AddRoot("/s", secondary + "only-s/{x:1}");
    }
    test::FakeFileSystem files;
    test::Gate gate;
    std::atomic<int> lists = 0;
    test::FaultyFileSystem gated{files, [this](test::Operation operation, std::string_view) {
                                     if (operation == test::Operation::List && ++lists > 4) {
                                         return gate.Wait();
                                     }
                                     return 0;
                                 }};
};

// Opens the gate when a test leaves early, so the dialog's run can end and be joined.
struct OpenOnExit {
    test::Gate& gate;
    ~OpenOnExit() { gate.Open(); }
};

QString StartText(Dialog& d) {
    return qobject_cast<QPushButton*>(d.dlg.GetControl(IDC_START))->text();
}

}  // namespace

class StartRunTest : public QObject {
    Q_OBJECT

private slots:
    void windowAnswersAndShowsProgressWhileRunning() {
        GatedTrees trees;
        Dialog d;
        OpenOnExit opener{trees.gate};
        d.dlg.SetFileSystem(trees.gated);
        d.ShowRows("/p", "/s", {{"an earlier run's row", Side::Primary}});
        d.Edit(IDC_PRIMARY)->setText("/p");
        d.Edit(IDC_SECONDARY)->setText("/s");
        QTest::mouseClick(d.dlg.GetControl(IDC_START), Qt::LeftButton);

        QVERIFY(d.dlg.Running());
        // The earlier run's counts went with its rows.
        QCOMPARE(d.Caption(0) + " | " + d.Caption(1), QString("On Primary | On Secondary"));
        QCOMPARE(StartText(d), QString("Stop"));
        for (const int id : {IDC_PRIMARY, IDC_SECONDARY, IDC_PICK_PRIMARY, IDC_PICK_SECONDARY,
                             IDC_IGNORE, IDC_COPY, IDC_EXPLORE}) {
            QVERIFY2(!d.dlg.GetControl(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        QVERIFY(QApplication::overrideCursor() != nullptr);
        ListView* list = d.dlg.m_resultsList.GetView();
        // The timer keeps the progress text going while the scan waits at the gate.
        QTRY_VERIFY(list->accessibleDescription().contains("entries read"));
        QTRY_VERIFY(list->accessibleDescription().contains("/p") ||
                    list->accessibleDescription().contains("/s"));
        QVERIFY(d.dlg.grab().width() > 0);  // it paints

        trees.gate.Open();
        d.WaitForRun();
        std::vector<ListingFailure> failures;
        const ComparisonResult engine = CompareFolders(
            "/p", "/s", {"Thumbs.db"}, [&](const ListingFailure& f) { failures.push_back(f); },
            trees.files);
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), static_cast<int>(engine.differences.size()));
        const auto* rows =
            dynamic_cast<const DifferenceRows*>(d.dlg.m_resultsList.GetItemRecords());
        QVERIFY(rows);
        for (int row = 0; row < d.dlg.m_resultsList.GetItemCount(); ++row) {
            QCOMPARE(d.dlg.m_resultsList.GetItemRecord(row), static_cast<long long>(row));
            QCOMPARE(rows->Get(row), engine.differences[row]);
        }
        QCOMPARE(d.Caption(0), QString("On Primary (121 files)"));
        QCOMPARE(StartText(d), QString("START"));
        QVERIFY(d.Edit(IDC_PRIMARY)->isEnabled());
        QVERIFY(!d.dlg.GetControl(IDC_COPY)->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void stopAndEscapeStopTheRun_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Stop") << false;
        QTest::newRow("Esc") << true;
    }
    void stopAndEscapeStopTheRun() {
        QFETCH(bool, escape);
        GatedTrees trees;
        Dialog d;
        OpenOnExit opener{trees.gate};
        d.dlg.SetFileSystem(trees.gated);
        d.ShowRows("/p", "/s", {{"stale", Side::Primary}});
        d.Edit(IDC_PRIMARY)->setText("/p");
        d.Edit(IDC_SECONDARY)->setText("/s");
        QTest::mouseClick(d.dlg.GetControl(IDC_START), Qt::LeftButton);
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 0);  // cleared at once
        if (escape) {
            QTest::keyClick(d.dlg.m_resultsList.GetView(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(d.dlg.GetControl(IDC_START), Qt::LeftButton);
        }
        // The scan, let go, must see the stop at its next folder: the run ends stopped.
        trees.gate.Open();
        d.WaitForRun();
        QVERIFY(d.dlg.isVisible());  // Esc stopped the run, not the program
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 0);
        QCOMPARE(d.Caption(0), QString("On Primary"));
        QCOMPARE(d.Caption(1), QString("On Secondary"));
        QVERIFY(d.dlg.m_resultsList.GetView()->accessibleDescription().contains("stopped"));
        QCOMPARE(StartText(d), QString("START"));
        QVERIFY(d.messages.shown.isEmpty());

        // A new START right after works and gives the full result.
        QTest::mouseClick(d.dlg.GetControl(IDC_START), Qt::LeftButton);
        d.WaitForRun();
        QVERIFY(d.dlg.m_resultsList.GetItemCount() > 0);
        QCOMPARE(d.Caption(0), QString("On Primary (121 files)"));
    }

    void closingDuringARunEndsCleanly() {
        GatedTrees trees;
        auto d = std::make_unique<Dialog>();
        OpenOnExit opener{trees.gate};
        d->dlg.SetFileSystem(trees.gated);
        d->Edit(IDC_PRIMARY)->setText("/p");
        d->Edit(IDC_SECONDARY)->setText("/s");
        QTest::mouseClick(d->dlg.GetControl(IDC_START), Qt::LeftButton);
        QVERIFY(d->dlg.Running());
        trees.gate.Open();  // whether the scan has ended by now or not, closing must not wait
        d->dlg.close();
        QVERIFY(!d->dlg.Running());
        QVERIFY(!d->dlg.isVisible());
        QCOMPARE(d->dlg.result(), static_cast<int>(IDCANCEL));
        d.reset();
        QCOMPARE(trees.files.OpenNow(), 0);  // no folder left open by the stopped scans
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(StartRunTest)
#include "start_run_test.moc"
