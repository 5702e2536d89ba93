// Start-up: roots from the command line, else those of the last run; what is remembered
// between runs, and where. Every test keeps its settings in a temporary folder.

#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/NativeText.h"
#include "app/ParvexApp.h"
#include "app/ParvexDlg.h"
#include "app/Settings.h"
#include "ignore/IgnoreDialog.h"
#include "res/resource.h"
#include "tests/gui/DialogDriver.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/RecordingMessages.h"
#include "tests/support/TempTree.h"

using namespace parvex;
using parvex::test::Dialog;
using parvex::test::OnNextModal;

namespace {

QString Text(const CDialog& dlg, int id) {
    return qobject_cast<QLineEdit*>(dlg.GetControl(id))->text();
}

// The main dialog as the program opens it: given the command line's roots and a settings file.
// A root that is not UTF-8, with characters the INI format would otherwise quote or escape.
const std::string kOddRoot = "rel/caf\xe9 [1]; a=b, \"q\" %41 #x\\y";

}  // namespace

class StartUpTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;  // stands in for the user's configuration folder
    QString Path(const QString& name = "parvex.conf") { return home_.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Whatever a test does, the real configuration folder is out of reach.
        qputenv("XDG_CONFIG_HOME", home_.filePath("xdg").toLocal8Bit());
    }
    void init() { QFile::remove(Path()); }

    void commandLine_data() {
        QTest::addColumn<QByteArrayList>("argv");
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArrayList>("roots");
        QTest::addColumn<QString>("says");
        const int run = int(CommandLine::Action::Run);
        const int fail = int(CommandLine::Action::Fail);
        QTest::newRow("none") << QByteArrayList{"parvex"} << run << QByteArrayList{} << "";
        QTest::newRow("one, relative, as typed")
            << QByteArrayList{"parvex", "./a/../b/"} << run << QByteArrayList{"./a/../b/"} << "";
        QTest::newRow("two") << QByteArrayList{"parvex", "/p", "s"} << run
                             << QByteArrayList{"/p", "s"} << "";
        QTest::newRow("odd bytes") << QByteArrayList{"parvex", "caf\xe9", "\xff\xfe x\ny"} << run
                                   << QByteArrayList{"caf\xe9", "\xff\xfe x\ny"} << "";
        QTest::newRow("a root that looks like an option, after --")
            << QByteArrayList{"parvex", "--", "-p", "--help"} << run
            << QByteArrayList{"-p", "--help"} << "";
        QTest::newRow("too many") << QByteArrayList{"parvex", "a", "b", "c"} << fail
                                  << QByteArrayList{} << "too many arguments: 3 given";
        QTest::newRow("unknown option") << QByteArrayList{"parvex", "--bogus", "a"} << fail
                                        << QByteArrayList{} << "Unknown option 'bogus'";
        QTest::newRow("help wins over a wrong line")
            << QByteArrayList{"parvex", "a", "b", "c", "--bogus", "-h"}
            << int(CommandLine::Action::Help) << QByteArrayList{} << "[PRIMARY [SECONDARY]]";
        QTest::newRow("version") << QByteArrayList{"parvex", "--version"}
                                 << int(CommandLine::Action::Version) << QByteArrayList{}
                                 << "parvex " PARVEX_VERSION "\n";
    }
    void commandLine() {
        QFETCH(QByteArrayList, argv);
        QFETCH(int, action);
        QFETCH(QByteArrayList, roots);
        QFETCH(QString, says);
        std::vector<char*> pointers;
        for (QByteArray& argument : argv) {
            pointers.push_back(argument.data());
        }
        const CommandLine line =
            ParseCommandLine(NativeArguments(int(pointers.size()), pointers.data()));
        QCOMPARE(int(line.action), action);
        QByteArrayList bytes;
        for (const CString& root : line.roots) {
            bytes << QByteArray::fromStdString(ToNative(root));
        }
        QCOMPARE(bytes, roots);
        QVERIFY2(QString(line.text).contains(says), qPrintable(QString(line.text)));
    }

    // The program itself answers on a terminal without a display, with the right streams and
    // exit statuses.
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: "
                              << "";
        QTest::newRow("version") << QStringList{"-v"} << 0 << "parvex " PARVEX_VERSION "\n"
                                 << "";
        QTest::newRow("too many") << QStringList{"a", "b", "c"} << 2 << ""
                                  << "parvex: too many arguments";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "parvex: Unknown option 'frobnicate'";
    }
    void answersWithoutADisplay() {
#if defined(__SANITIZE_THREAD__)
        // QProcess starts the child with clone(CLONE_VM | CLONE_VFORK); the thread sanitizer
        // then runs its after-fork bookkeeping on memory the parent shares, which stops its
        // checks in this process and ends the next thread start.
        QSKIP("QProcess' shared-memory clone breaks the thread sanitizer for the whole process");
#endif
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(variable);
        }
        program.setProcessEnvironment(environment);
        program.start(PARVEX_PROGRAM, arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString standardOutput = program.readAllStandardOutput();
        const QString standardError = program.readAllStandardError();
        QVERIFY2(out.isEmpty() ? standardOutput.isEmpty() : standardOutput.contains(out),
                 qPrintable(standardOutput));
        QVERIFY2(err.isEmpty() ? standardError.isEmpty() : standardError.contains(err),
                 qPrintable(standardError));
    }

    void settingsLiveInTheXdgConfigurationFolder() {
        QCOMPARE(QString(Settings::UserPlace()), home_.filePath("xdg/parvex/parvex.conf"));
    }

    void settingsRoundTrip_data() {
        QTest::addColumn<QByteArray>("primary");
        QTest::addColumn<QByteArray>("secondary");
        QTest::addColumn<QByteArrayList>("ignored");
        QTest::newRow("plain") << QByteArray("/home/me/Photos") << QByteArray("/media/backup")
                               << QByteArrayList{"Thumbs.db", "desktop.ini"};
        QTest::newRow("odd bytes and INI syntax")
            << QByteArray::fromStdString(kOddRoot) << QByteArray("\xff/\n\t/")
            << QByteArrayList{"n\xe9", "a b", "x,y;z=\"w\"", "%20", "@Invalid()"};
        QTest::newRow("empty roots, empty ignore list")
            << QByteArray() << QByteArray() << QByteArrayList{};
    }
    void settingsRoundTrip() {
        QFETCH(QByteArray, primary);
        QFETCH(QByteArray, secondary);
        QFETCH(QByteArrayList, ignored);
        CStringList ignoreList;
        for (const QByteArray& name : ignored) {
            ignoreList.push_back(ToDisplay(name.toStdString()));
        }
        const Settings written(home_.filePath("new/folder/parvex.conf"));
        QVERIFY(written.SaveRoots(ToDisplay(primary.toStdString()),
                                  ToDisplay(secondary.toStdString())));
        QVERIFY(written.SaveIgnoreList(ignoreList));
        QVERIFY(written.SavePosition({-12, 345}));
        QVERIFY(written.SaveCompareContents(true));

        const Remembered read = Settings(written.Place()).Load();
        QCOMPARE(QByteArray::fromStdString(ToNative(read.primaryRoot)), primary);
        QCOMPARE(QByteArray::fromStdString(ToNative(read.secondaryRoot)), secondary);
        QByteArrayList names;
        for (const CString& name : read.ignoreList) {
            names << QByteArray::fromStdString(ToNative(name));
        }
        QCOMPARE(names, ignored);
        QCOMPARE(read.position, std::optional<POINT>(POINT{-12, 345}));
        QVERIFY(read.compareContents);
        QVERIFY(written.SaveCompareContents(false));
        QVERIFY(!Settings(written.Place()).Load().compareContents);
        QVERIFY(QFile::remove(QString(written.Place())));
    }

    // A file that is missing, unreadable or not as Parvex writes it gives the defaults for
    // what it spoils; the rest is still read.
    void damagedSettingsGiveTheDefaults_data() {
        QTest::addColumn<QByteArray>("content");  // "<folder>": a folder stands in the file's place
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QStringList>("ignored");
        const QStringList defaults{"Thumbs.db"};
        QTest::newRow("missing") << QByteArray() << "" << defaults;
        QTest::newRow("a folder") << QByteArray("<folder>") << "" << defaults;
        QTest::newRow("binary noise")
            << QByteArray("\x00\xff\xfe[[Roots\x01]\n=\xc3\x28==\n\x7f\x00", 16) << "" << defaults;
        QTest::newRow("values of other kinds")
            << QByteArray(
                   "[Roots]\nPrimary=@Point(1 2)\nSecondary=a,b\n"
                   "[Ignore]\nNames=@ByteArray(x)\n[Window]\nPosition=@Point(1 2)\n"
                   "[Compare]\nContents=@Point(1 2)\n")
            << "" << defaults;
        QTest::newRow("text no encoder writes")
            << QByteArray("[Roots]\nPrimary=caf\xc3\xa9\n[Ignore]\nNames=ok \xc3\xa9\n") << ""
            << defaults;
        QTest::newRow("one good value among bad ones")
            << QByteArray(
                   "[Roots]\nPrimary=/p%20q\nSecondary=@Rect(1 2 3 4)\n"
                   "[Ignore]\nNames=a b\n[Window]\nPosition=1 y\n")
            << "/p q" << QStringList{"a", "b"};
    }
    void damagedSettingsGiveTheDefaults() {
        QFETCH(QByteArray, content);
        QFETCH(QString, primary);
        QFETCH(QStringList, ignored);
        // A file of its own: QSettings keeps what it failed to write for later readers of the
        // same file in this process.
        const QString path = Path(QString("%1.conf").arg(QTest::currentDataTag()));
        if (content == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const Remembered read = Settings(path).Load();
        QCOMPARE(QString(read.primaryRoot), primary);
        QCOMPARE(QString(read.secondaryRoot), QString());
        QCOMPARE(test::QStrings(read.ignoreList), ignored);
        QCOMPARE(read.position, std::nullopt);
        QVERIFY(!read.compareContents);

        // The program starts with them, and START writes what it needs over the damage.
        {
            Dialog d(path);
            QCOMPARE(d.Edit(IDC_PRIMARY)->text(), primary);
            QCOMPARE(test::QStrings(d.dlg.m_ignoreList), ignored);
            d.Start("/new/p", "/new/s");
        }
        const Remembered after = Settings(path).Load();
        const bool writable = content != "<folder>";
        QCOMPARE(QString(after.primaryRoot), writable ? QString("/new/p") : QString());
        QCOMPARE(QString(after.secondaryRoot), writable ? QString("/new/s") : QString());
        QCOMPARE(test::QStrings(after.ignoreList), ignored);
        QDir(path).removeRecursively();
    }

    // First start: empty roots, the default ignore list. Roots are remembered when START
    // begins, the ignore list when its editor closes with OK, not with Cancel.
    void startAndIgnoreOkAreRemembered() {
        {
            Dialog d(Path());
            QCOMPARE(d.Edit(IDC_PRIMARY)->text(), QString());
            QCOMPARE(d.Edit(IDC_SECONDARY)->text(), QString());
            QCOMPARE(test::QStrings(d.dlg.m_ignoreList), QStringList{"Thumbs.db"});
            d.Edit(IDC_PRIMARY)->setText("typed, never started");
        }
        QCOMPARE(QString(Settings(Path()).Load().primaryRoot), QString());

        const QString odd(ToDisplay(kOddRoot));
        {
            Dialog d(Path());
            d.Start(odd, "missing-too");  // roots that cannot be listed are remembered as well
            QCOMPARE(d.messages.shown.size(), 1);
            const auto editIgnoreList = [&](bool ok) {
                OnNextModal(&d.dlg, [ok](QWidget* modal) {
                    auto* editor = dynamic_cast<CIgnoreDialog*>(modal);
                    QVERIFY(editor);
                    qobject_cast<QLineEdit*>(editor->GetControl(IDC_NAME))->setText("n\xc3\xa9");
                    QTest::mouseClick(editor->GetControl(IDC_ADD), Qt::LeftButton);
                    QTest::mouseClick(editor->GetControl(ok ? IDC_OK_BUTTON : IDC_CANCEL_BUTTON),
                                      Qt::LeftButton);
                });
                QTest::mouseClick(d.dlg.GetControl(IDC_IGNORE), Qt::LeftButton);
            };
            d.dlg.m_ignoreList = CStringList{"not saved yet"};
            editIgnoreList(false);
            QCOMPARE(test::QStrings(Settings(Path()).Load().ignoreList), QStringList{"Thumbs.db"});
            editIgnoreList(true);
            QCOMPARE(test::QStrings(Settings(Path()).Load().ignoreList),
                     (QStringList{"not saved yet", "n\u00e9"}));
        }
        // Relative roots are remembered as the folders they meant when START ran.
        Dialog d(Path());
        const std::string here = std::filesystem::current_path().native() + "/";
        QCOMPARE(d.Edit(IDC_PRIMARY)->text(), QString(ToDisplay(here + kOddRoot)));
        QCOMPARE(ToNative(d.Edit(IDC_PRIMARY)->text()), here + kOddRoot);
        QCOMPARE(d.Edit(IDC_SECONDARY)->text(), QString(ToDisplay(here + "missing-too")));
        QCOMPARE(test::QStrings(d.dlg.m_ignoreList), (QStringList{"not saved yet", "n\u00e9"}));
    }

    // "Compare contents of same-size files" in the dialog's menu: off at first, switched by
    // choosing it, remembered at once, and what START asks for.
    void compareContentsIsAMenuItemThatIsRemembered() {
        const QString item = "Compare contents of same-size files";
        // Opens the dialog's menu, reads the item's check mark, and chooses it when asked.
        const auto useMenu = [&](Dialog& d, bool choose) {
            std::optional<bool> checked;
            test::OnNextPopup(&d.dlg, [&](QWidget* popup) {
                auto* menu = qobject_cast<QMenu*>(popup);
                for (QAction* action : menu->actions()) {
                    if (action->text().remove('&') == item) {
                        checked = action->isChecked();
                        if (choose) {
                            menu->setActiveAction(action);
                            QTest::keyClick(menu, Qt::Key_Return);
                            return;
                        }
                    }
                }
                menu->close();
            });
            QTest::keyClick(&d.dlg, Qt::Key_Space, Qt::AltModifier);
            return checked;
        };
        {
            Dialog d(Path());
            QCOMPARE(useMenu(d, true), std::optional<bool>(false));
            QVERIFY(d.dlg.m_compareContents);
            QVERIFY(Settings(Path()).Load().compareContents);
            QCOMPARE(useMenu(d, false), std::optional<bool>(true));
        }
        Dialog d(Path());
        QVERIFY(d.dlg.m_compareContents);
        QCOMPARE(useMenu(d, true), std::optional<bool>(true));
        QVERIFY(!d.dlg.m_compareContents);
        QVERIFY(!Settings(Path()).Load().compareContents);
        QCOMPARE(useMenu(d, false), std::optional<bool>(false));
    }

    // Each root given on the command line wins over the remembered one; the other stays.
    void commandLineWinsOverRememberedRoots_data() {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::newRow("none") << QStringList{} << "/old/p"
                              << "/old/s";
        QTest::newRow("one") << QStringList{"new"} << "new"
                             << "/old/s";
        QTest::newRow("two") << QStringList{"new", "/new/s"} << "new"
                             << "/new/s";
    }
    void commandLineWinsOverRememberedRoots() {
        QFETCH(QStringList, given);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QVERIFY(Settings(Path()).SaveRoots("/old/p", "/old/s"));
        QVERIFY(Settings(Path()).SaveIgnoreList({"kept"}));
        Dialog d(Path(), given);
        QCOMPARE(d.Edit(IDC_PRIMARY)->text(), primary);
        QCOMPARE(d.Edit(IDC_SECONDARY)->text(), secondary);
        QCOMPARE(test::QStrings(d.dlg.m_ignoreList), QStringList{"kept"});
        // Given roots are remembered only once START takes them.
        QCOMPARE(Settings(Path()).Load().primaryRoot, QString("/old/p"));
    }

    // The window opens where it was closed, unless that place is off every screen now.
    void windowPlaceIsRemembered() {
        QPoint place;
        {
            Dialog d(Path());
            // A place where all of the window fits (it would be moved in otherwise), away
            // from the centre where it opens by default.
            const QRect screen = d.dlg.screen()->availableGeometry();
            const QSize slack = screen.size() - d.dlg.frameGeometry().size();
            place = screen.topLeft() + QPoint(slack.width() / 3, slack.height() / 3);
            d.dlg.move(place);
            QTRY_COMPARE(d.dlg.pos(), place);
            d.dlg.close();
        }
        QCOMPARE(Settings(Path()).Load().position,
                 std::optional<POINT>(POINT{place.x(), place.y()}));
        {
            Dialog d(Path());
            QCOMPARE(d.dlg.pos(), place);
        }
        QVERIFY(Settings(Path()).SavePosition({100000, 100000}));
        Dialog d(Path());
        QVERIFY(d.dlg.screen()->availableGeometry().contains(d.dlg.frameGeometry().center()));
    }

    // The application object as main() runs it: the command line's root over the remembered
    // one, and the place saved when the window closes.
    void applicationRunsWithRootsAndSettings() {
        QVERIFY(Settings(Path()).SaveRoots("/old/p", "/old/s"));
        CParvexApp app;
        app.m_roots = {ToDisplay("caf\xe9")};
        app.m_settingsPlace = Path();
        QWidget anchor;
        QString primary, secondary;
        OnNextModal(&anchor, [&](QWidget* modal) {
            auto* dlg = dynamic_cast<CParvexDlg*>(modal);
            QVERIFY(dlg);
            primary = Text(*dlg, IDC_PRIMARY);
            secondary = Text(*dlg, IDC_SECONDARY);
            dlg->move(dlg->screen()->availableGeometry().topLeft() + QPoint(40, 50));
            dlg->close();
        });
        QCOMPARE(app.Run(), 0);
        QCOMPARE(ToNative(primary), std::string("caf\xe9"));
        QCOMPARE(secondary, QString("/old/s"));
        QVERIFY(Settings(Path()).Load().position.has_value());
    }
};

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
