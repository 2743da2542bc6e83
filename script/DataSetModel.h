#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class DataSet;

// A grid's view of a data set: one column per listed field, the current row showing its pending values,
// and a marker in the row header for the current row (browsing, editing or new). The data set's about-to and
// done signals of a row-list change are the model's begin and end calls; views must not move the data set
// between them (isChangingRows).
//
// The marker's moves are announced by markerMoved, not headerDataChanged: an item view lays itself out
// afresh at every headerDataChanged, which costs far more than the move itself when a script plays a row
// each millisecond. A receiver repaints the marker's old and new rows and must not move the data set.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString fieldName;
        QString title;
    };

    DataSetModel(DataSet& dataSet, QList<Column> columns, QObject* parent = nullptr);

    DataSet& dataSet() const { return dataSet_; }
    // True between the begin and end of a row-list change, while the views renumber their indexes.
    bool isChangingRows() const { return changingRows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // previousRow or row is -1 where no row carries the marker.
    void markerMoved(int previousRow, int row);

private:
    void resolveFields();
    void markCurrentRow();
    void beginRowChange();
    void endRowChange();
    void endReset();
    void endInsertRow(int row);
    void endRemoveRow(int row);

    DataSet& dataSet_;
    QList<Column> columns_;
    QList<int> fields_;
    int markedRow_ = -1;
    bool changingRows_ = false;
};
