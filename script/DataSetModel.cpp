/*
 * Presents a DataSet as a Qt table model: each listed column maps by name to a field index, rows
 * are the data set's rows, and each about-to and done signal pair of the data set becomes the
 * model's begin and end call for a reset, insertion or removal. changingRows_ is set at every
 * begin and cleared at every end, so a second begin before an end asserts, and setData refuses
 * edits in between. markedRow_ follows the data set's current row, so markerMoved can name both
 * the row that lost the marker and the row that gained it.
 */
#include "script/DataSetModel.h"

#include "script/DataSet.h"

DataSetModel::DataSetModel(DataSet& dataSet, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), columns_(std::move(columns))
{
    // Resolved before any signal is connected; a name the table lacks gives -1, and data and
    // setData then answer nothing for that column.
    resolveFields();
    connect(&dataSet_, &DataSet::aboutToReset, this, [this] {
        beginRowChange();
        beginResetModel();
    });
    connect(&dataSet_, &DataSet::reset, this, &DataSetModel::endReset);
    connect(&dataSet_, &DataSet::rowAboutToBeInserted, this, [this](int row) {
        beginRowChange();
        beginInsertRows(QModelIndex(), row, row);
    });
    connect(&dataSet_, &DataSet::rowInserted, this, &DataSetModel::endInsertRow);
    connect(&dataSet_, &DataSet::rowAboutToBeRemoved, this, [this](int row) {
        beginRowChange();
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(&dataSet_, &DataSet::rowRemoved, this, &DataSetModel::endRemoveRow);
    connect(&dataSet_, &DataSet::dataChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(&dataSet_, &DataSet::currentRowChanged, this, &DataSetModel::markCurrentRow);
    // A change of state alone also moves through here, so the header's marker character is
    // repainted when editing starts or ends on the same row.
    connect(&dataSet_, &DataSet::stateChanged, this, &DataSetModel::markCurrentRow);
}

void DataSetModel::resolveFields()
{
    fields_.clear();
    for (const Column& column : columns_)
        fields_.append(dataSet_.fieldIndex(column.fieldName));
}

void DataSetModel::beginRowChange()
{
    Q_ASSERT(!changingRows_);
    changingRows_ = true;
}

void DataSetModel::endReset()
{
    // A reread may bring other field names, so the columns are looked up again; -1 keeps the next
    // markCurrentRow from naming a row that no longer exists.
    resolveFields();
    markedRow_ = -1;
    endResetModel();
    changingRows_ = false;
}

void DataSetModel::endInsertRow(int row)
{
    // The marked row moves down with the rows after it: marker at 3 and a row inserted at 2 or 3
    // gives 4, the same data-set row.
    if (markedRow_ >= row)
        ++markedRow_;
    endInsertRows();
    changingRows_ = false;
}

void DataSetModel::endRemoveRow(int row)
{
    // Marker at 5 and row 2 removed gives 4; the marked row itself removed leaves no marker.
    if (markedRow_ == row)
        markedRow_ = -1;
    else if (markedRow_ > row)
        --markedRow_;
    endRemoveRows();
    changingRows_ = false;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : dataSet_.rowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const int field = fields_.value(index.column(), -1);
    // Guards a row past the data set's end as well as an unknown column.
    if (!index.isValid() || field < 0 || index.row() >= dataSet_.rowCount())
        return QVariant();
    QVariant value = dataSet_.value(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
        return value;
    case Qt::EditRole:
        // Typing is text; the database decides whether it is a valid value.
        return value.toString();
    case Qt::TextAlignmentRole: {
        // Only LongLong and Double values are right-aligned; text and NULL stay left.
        const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int field = fields_.value(index.column(), -1);
    // Only the current row takes edits, since setValue writes its pending edit; during a row
    // change the data set must not be changed.
    if (role != Qt::EditRole || field < 0 || changingRows_ || index.row() != dataSet_.currentRow())
        return false;
    dataSet_.setValue(field, value);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return columns_.value(section).title;
    if (section != dataSet_.currentRow())
        return QString();
    switch (dataSet_.state()) {
    case DataSet::State::Edit:
        return QStringLiteral("I");
    case DataSet::State::Insert:
        return QStringLiteral("*");
    default:
        return QString(QChar(0x25B6));
    }
}

void DataSetModel::markCurrentRow()
{
    // A row outside the model's range is reported as -1, as for currentRow -1 on an empty table.
    const auto shown = [this](int row) { return row >= 0 && row < rowCount() ? row : -1; };
    const int previous = markedRow_;
    markedRow_ = dataSet_.currentRow();
    emit markerMoved(shown(previous), shown(markedRow_));
}
