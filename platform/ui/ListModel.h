#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "platform/ui/Win.h"

namespace parvex {

// The rows of a report list: cell texts plus one item-data value per row, in a flat vector.
// No object per row beyond its strings, so a million rows stay cheap.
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
    bool RemoveRow(int row);
    void Clear();

    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    bool SetData(int row, LPARAM value);
    LPARAM Data(int row) const;
    bool SetBytes(int row, std::string bytes);
    const std::string& Bytes(int row) const;
    int Rows() const { return static_cast<int>(rows_.size()); }
    int Columns() const { return static_cast<int>(headings_.size()); }

private:
    struct Row {
        std::vector<QString> cells;  // as many as have been set; missing cells are empty
        LPARAM data = 0;
        std::string bytes;  // what the row stands for, exactly, where the text cannot say it
    };

    std::vector<QString> headings_;
    std::vector<Row> rows_;
};

}  // namespace parvex
