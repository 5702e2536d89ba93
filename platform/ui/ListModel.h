#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "platform/ui/Win.h"

namespace parvex {

// What a row stands for, kept in place of its texts: the texts are made only when drawn or
// asked for, so a million rows cost their records and no strings, and actions read the
// record itself, never text made for people.
class ListRecord {
public:
    virtual ~ListRecord() = default;
    virtual QString Text(int column) const = 0;
};

// The rows of a report list: cell texts, or a record, plus one item-data value per row, in a
// flat vector.
class ListModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int InsertColumn(int column, const QString& heading);
    bool RemoveColumn(int column);
    int InsertRow(int row, const QString& text);
    int InsertRow(int row, std::unique_ptr<const ListRecord> record, LPARAM data);
    bool RemoveRow(int row);
    // Room for `rows` rows in all, so that filling a long list does not leave spare capacity.
    void Reserve(int rows);
    void Clear();

    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    bool SetData(int row, LPARAM value);
    LPARAM Data(int row) const;
    // The row's record, or null for a row of texts.
    const ListRecord* Record(int row) const;
    int Rows() const { return static_cast<int>(rows_.size()); }
    int Columns() const { return static_cast<int>(headings_.size()); }

private:
    struct Row {
        LPARAM data = 0;
        std::unique_ptr<const ListRecord> record;  // when set, it gives the texts
        // Otherwise the texts, as many as have been set; missing cells are empty. Behind a
        // pointer, so that a row of a record costs three words in the vector.
        std::unique_ptr<std::vector<QString>> cells;
    };

    std::vector<QString> headings_;
    std::vector<Row> rows_;
};

}  // namespace parvex
