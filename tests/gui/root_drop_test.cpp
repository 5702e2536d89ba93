// Folders dropped from a file manager onto a root's edit box or its "Pick..." button fill
// that edit box with the folder's exact bytes; what is not a local folder is refused, and a
// drop is never taken as a move.

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QtTest>

#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "res/resource.h"
#include "tests/support/TempTree.h"

using namespace parvex;
using parvex::test::TempTree;

namespace {

// A line of text/uri-list as file managers write it: the path's bytes percent-encoded.
QByteArray FileUrl(const std::string& path, const QByteArray& host = {}) {
    return "file://" + host + QByteArray::fromStdString(path).toPercentEncoding("/");
}

struct Dropped {
    bool enterAccepted;
    bool dropAccepted;
    Qt::DropAction action;
};

Dropped Drop(QWidget* target, const QMimeData& mime, Qt::DropActions offered) {
    const QPoint inside(3, 3);
    QDragEnterEvent enter(inside, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(inside, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(inside, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
}

}  // namespace

class RootDropTest : public QObject {
    Q_OBJECT

private slots:
    void dropFillsTheRootOfTheControl_data() {
        QTest::addColumn<int>("control");
        QTest::addColumn<QByteArrayList>("urls");  // "@name": a file URL of that entry of the tree
        QTest::addColumn<int>("offered");
        QTest::addColumn<QByteArray>("expected");  // the edit's text after; "@name" as above
        const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
        const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        for (const int control :
             {IDC_PRIMARY, IDC_PICK_PRIMARY, IDC_SECONDARY, IDC_PICK_SECONDARY}) {
            QTest::addRow("one folder on %d", control)
                << control << QByteArrayList{"@one"} << all << QByteArray("@one");
            QTest::addRow("several: the first folder, files passed over, on %d", control)
                << control << QByteArrayList{"@file", "@two", "@one"} << copyOrMove
                << QByteArray("@two");
        }
        QTest::newRow("odd bytes come back exactly")
            << IDC_PRIMARY << QByteArrayList{"@caf\xe9"} << all << QByteArray("@caf\xe9");
        QTest::newRow("a link to a folder is a folder")
            << IDC_SECONDARY << QByteArrayList{"@link"} << all << QByteArray("@link");
        QTest::newRow("localhost is this machine")
            << IDC_PICK_SECONDARY << QByteArrayList{"localhost@one"} << all << QByteArray("@one");
        QTest::newRow("another machine's folder is passed over")
            << IDC_PRIMARY << QByteArrayList{"elsewhere.example@one", "@two"} << all
            << QByteArray("@two");
        QTest::newRow("web links and missing folders are passed over")
            << IDC_PRIMARY << QByteArrayList{"https://example.org/one", "@gone", "@one"} << all
            << QByteArray("@one");
        QTest::newRow("only files: refused, the text stays")
            << IDC_PRIMARY << QByteArrayList{"@file"} << all << QByteArray("typed");
        QTest::newRow("only files on a button: refused")
            << IDC_PICK_PRIMARY << QByteArrayList{"@file"} << all << QByteArray("typed");
        QTest::newRow("a move is all the source offers: refused")
            << IDC_PRIMARY << QByteArrayList{"@one"} << int(Qt::MoveAction) << QByteArray("typed");
    }
    void dropFillsTheRootOfTheControl() {
        QFETCH(int, control);
        QFETCH(QByteArrayList, urls);
        QFETCH(int, offered);
        QFETCH(QByteArray, expected);
        TempTree t;
        t.Folder("one");
        t.Folder("two");
        t.Folder("caf\xe9");
        t.File("file", 1);
        t.Link("link", t / "one");
        // The tree's own path as an edit box shows it; the rest of "@name" is the name's bytes.
        const auto shown = [&](const QByteArray& text) {
            return text.startsWith('@') ? ToDisplay(t / text.mid(1).toStdString())
                                        : QString::fromLatin1(text);
        };
        QByteArray list = "# dragged from a file manager\r\n";
        for (const QByteArray& url : urls) {
            const qsizetype at = url.indexOf('@');
            list += at < 0 ? url : FileUrl(t / url.mid(at + 1).toStdString(), url.left(at));
            list += "\r\n";
        }
        QMimeData mime;
        mime.setData("text/uri-list", list);

        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        auto* primary = qobject_cast<QLineEdit*>(dlg.GetControl(IDC_PRIMARY));
        auto* secondary = qobject_cast<QLineEdit*>(dlg.GetControl(IDC_SECONDARY));
        primary->setText("typed");
        secondary->setText("typed");
        const bool onPrimary = control == IDC_PRIMARY || control == IDC_PICK_PRIMARY;
        QLineEdit* own = onPrimary ? primary : secondary;
        QLineEdit* other = onPrimary ? secondary : primary;

        const Dropped dropped = Drop(dlg.GetControl(control), mime, Qt::DropActions(offered));
        const bool taken = expected != "typed";
        QCOMPARE(dropped.enterAccepted, taken);
        QCOMPARE(dropped.dropAccepted, taken);
        if (taken) {
            QVERIFY(dropped.action != Qt::MoveAction);
        }
        QCOMPARE(own->text(), shown(expected));
        QCOMPARE(ToNative(own->text()), ToNative(shown(expected)));
        QCOMPARE(other->text(), QString("typed"));
        QVERIFY(!QApplication::activeModalWidget());  // the button did not open the picker
        if (taken) {
            own->undo();  // a drop is one edit: it can be taken back
            QCOMPARE(own->text(), QString("typed"));
        }
    }

    // What is not a list of URLs is left to the control: text into an edit box, nothing on a
    // button.
    void plainTextIsLeftToTheControl() {
        QMimeData mime;
        mime.setText("words");
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        const Dropped onEdit = Drop(dlg.GetControl(IDC_PRIMARY), mime, Qt::CopyAction);
        QVERIFY(onEdit.dropAccepted);
        QCOMPARE(qobject_cast<QLineEdit*>(dlg.GetControl(IDC_PRIMARY))->text(), QString("words"));
        const Dropped onButton = Drop(dlg.GetControl(IDC_PICK_SECONDARY), mime, Qt::CopyAction);
        QVERIFY(!onButton.dropAccepted);
        QCOMPARE(qobject_cast<QLineEdit*>(dlg.GetControl(IDC_SECONDARY))->text(), QString());
    }
};

QTEST_MAIN(RootDropTest)
#include "root_drop_test.moc"
