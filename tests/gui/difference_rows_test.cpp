// The results list's rows as a run makes them: every kind of difference comes back exactly as
// it went in, whatever its counts and path, and the texts are those of the difference.

#include <QtTest>
#include <string>
#include <vector>

#include "app/DifferenceRows.h"
#include "platform/fs/DisplayName.h"
#include "results/ResultRow.h"

using namespace parvex;

namespace {

// Braces fill side, kind, files and path in that order, with the side fixed to Primary and the
// file count to 0. The two sizes are then set by name.
Difference Sized(DifferenceKind kind, std::string path, std::uint64_t primary,
                 std::uint64_t secondary) {
    Difference difference{Side::Primary, kind, 0, std::move(path)};
    difference.primarySize = primary;
    difference.secondarySize = secondary;
    return difference;
}

}  // namespace

class DifferenceRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Sides and kinds travel as int, a type the test table takes without registration, and are
    // cast back to their enums in the test body. Paths travel as QByteArray, so bytes that are no
    // valid text arrive unchanged.
    void everyKindComesBackWithItsTexts_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint64>("files");
        QTest::addColumn<quint64>("primarySize");
        QTest::addColumn<quint64>("secondarySize");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, Side side, DifferenceKind kind, quint64 files,
                            quint64 primary, quint64 secondary, const QByteArray& path,
                            const QString& shown) {
            QTest::newRow(name) << static_cast<int>(side) << static_cast<int>(kind) << files
                                << primary << secondary << path << shown;
        };
        // 2^40 + 3 is 1099511627779, the number the folder row's text must show. Cut to 32 bits it
        // would be 3, so a lost upper half shows at once.
        constexpr quint64 kHuge = (quint64{1} << 40) + 3;  // more than 32 bits
        row("file on Primary", Side::Primary, DifferenceKind::MissingFile, 0, 0, 0, "a/b.txt",
            "!! File missing");
        row("file on Secondary", Side::Secondary, DifferenceKind::MissingFile, 0, 0, 0, "b.txt",
            "!! File missing");
        row("folder on Secondary", Side::Secondary, DifferenceKind::MissingFolder, kHuge, 0, 0,
            "music", "!! Folder missing (contains 1099511627779 items)");
        row("sizes", Side::Primary, DifferenceKind::SizeDiffers, 0, kHuge, 7, "big.iso",
            "!! Exists, different size");
        row("content", Side::Primary, DifferenceKind::ContentDiffers, 0, 9, 9, "x",
            "!! Exists, different content");
        row("file facing a folder", Side::Primary, DifferenceKind::FileFacingFolder, 0, 0, 0, "k",
            "!! Exists, a folder on the other side");
        row("folder facing a file", Side::Primary, DifferenceKind::FolderFacingFile, 0, 0, 0, "k",
            "!! Exists, a file on the other side");
        // The byte 0xE9 opens a multi-byte sequence in UTF-8, but a line break follows it, so the
        // path cannot be decoded. The line break itself must come back too.
        row("bytes that are not UTF-8", Side::Secondary, DifferenceKind::MissingFile, 0, 0, 0,
            "caf\xe9\n", "!! File missing");
        // 3 << 20 is 3145728 bytes, all in one path.
        row("a path longer than any piece", Side::Primary, DifferenceKind::SizeDiffers, 0, 1, 2,
            QByteArray(3 << 20, 'p'), "!! Exists, different size");
    }
    void everyKindComesBackWithItsTexts() {
        QFETCH(int, side);
        QFETCH(int, kind);
        QFETCH(quint64, files);
        QFETCH(quint64, primarySize);
        QFETCH(quint64, secondarySize);
        QFETCH(QByteArray, path);
        QFETCH(QString, shown);
        Difference difference{static_cast<Side>(side),
                              static_cast<DifferenceKind>(kind),
                              files,
                              path.toStdString(),
                              primarySize,
                              secondarySize};
        DifferenceRows rows;
        // Between short neighbours, so that an entry that overran its room would spoil them.
        const Difference neighbour = Sized(DifferenceKind::SizeDiffers, "n", 1, 2);
        // The long or odd entry sits at index 1, with the same short entry at 0 and 2, so damage
        // on either side of it is caught below.
        rows.Add(neighbour);
        rows.Add(difference);
        rows.Add(neighbour);

        QCOMPARE(rows.Count(), std::size_t{3});
        QVERIFY(rows.Get(0) == neighbour);
        QVERIFY(rows.Get(1) == difference);
        QVERIFY(rows.Get(2) == neighbour);
        // The side derived from the difference is also expected as the row's item data, and it
        // picks which column holds the message and which the path.
        const RowSide rowSide = SideOf(difference);
        QCOMPARE(rows.Data(1), LPARAM{rowSide});
        QCOMPARE(rows.Text(1, MessageColumn(rowSide)), shown);
        // The path is expected in its visible form, not as raw bytes, since a path such as the one
        // with 0xE9 has no direct text form.
        QCOMPARE(rows.Text(1, PathColumn(rowSide)),
                 QString::fromStdU16String(fs::NativeToVisible(difference.path)));
    }

    // Enough rows to fill many blocks and pieces, of every length up to a few hundred bytes;
    // a move hands them all over and leaves an empty, usable list.
    void manyRowsComeBackInOrderAndMove() {
        std::vector<Difference> made;
        DifferenceRows rows;
        for (int i = 0; i < 20000; ++i) {
            // Kinds alternate and every third row is on Secondary, so neighbours differ. Path
            // lengths run from 0 to 299: row 0 has an empty path, and row 301 has the single
            // letter 'p', as 301 % 26 is 15.
            Difference difference{
                i % 3 == 0 ? Side::Secondary : Side::Primary,
                i % 2 == 0 ? DifferenceKind::MissingFolder : DifferenceKind::SizeDiffers, 0,
                std::string(i % 300, static_cast<char>('a' + i % 26))};
            // Folder rows carry a count and size rows carry sizes; the fields a kind does not use
            // keep their initial values.
            if (i % 2 == 0) {
                difference.files = static_cast<FileCount>(i);
            } else {
                difference.primarySize = static_cast<std::uint64_t>(i);
                // The shift leaves the low 32 bits zero: row 1 gets 8589934592, which would turn
                // into 0 if cut to 32 bits.
                difference.secondarySize = static_cast<std::uint64_t>(i) << 33;
            }
            // The row is added before the difference is moved into the expected values, since a
            // move may empty its path.
            rows.Add(difference);
            made.push_back(std::move(difference));
        }
        DifferenceRows moved(std::move(rows));
        // Reading the list after moving from it is intended: it must be empty, not just valid.
        QCOMPARE(rows.Count(), std::size_t{0});
        DifferenceRows assigned;
        // The target already holds a row, so the assignment has to replace its contents. Had it
        // appended instead, the count would be 20001 and not 20000.
        assigned.Add(made.front());
        assigned = std::move(moved);
        QCOMPARE(assigned.Count(), made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            QVERIFY2(assigned.Get(i) == made[i], qPrintable(QString::number(i)));
        }
        // The emptied list takes rows again from index 0. This row is number 19999, a size
        // difference whose path is 199 times 'f'.
        rows.Add(made.back());
        QVERIFY(rows.Get(0) == made.back());
    }
};

QTEST_MAIN(DifferenceRowsTest)
#include "difference_rows_test.moc"
