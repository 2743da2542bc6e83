/*
 * Lets the user pick a port from a list of PortEntry rows, with a note on whether MMP_PORT in the
 * environment overrides the choice, a read-only table with one row per entry, and OK and Cancel.
 * Every cell carries its row's setting string, so chosenSetting reads the choice from whatever is
 * selected. Rows with an empty setting are shown but disabled and cannot be chosen. OK is enabled,
 * and a double-click accepts, only while a row with a setting is selected. The row whose setting
 * equals current starts selected.
 */
#include "ui/ChoosePort.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the texts array in fillTable. ColumnCount comes last,
// so it counts the seven columns.
enum Column { Name, Device, Address, Irq, Modes, Holder, MayOpen, ColumnCount };

QString mayOpenText(const PortEntry& port)
{
    // A port that may not be opened shows its reason after "no: ".
    return port.mayOpen ? QStringLiteral("yes") : QStringLiteral("no: ") + port.whyNot;
}

QString noteText(const QString& environmentSetting)
{
    // The note only informs the user. The dialog returns the chosen setting whether or not the
    // environment variable is set.
    if (!environmentSetting.isEmpty())
        return QStringLiteral("MMP_PORT=") + environmentSetting
               + QStringLiteral(
                   " is set in the environment: it decides the port while it is set. The port chosen "
                   "here is kept for the starts without it.");
    return QStringLiteral("The port chosen here is kept and opened by the next driver initialisation.");
}

}  // namespace

ChoosePortDialog::ChoosePortDialog(const QList<PortEntry>& ports, const QString& current,
                                   const QString& environmentSetting, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChoosePortDialog"));
    setWindowTitle(QStringLiteral("Choose Port"));
    auto* layout = new QVBoxLayout(this);

    note_ = new QLabel(noteText(environmentSetting), this);
    note_->setObjectName(QStringLiteral("PortNote"));
    note_->setWordWrap(true);
    layout->addWidget(note_);

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("PortTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("Device"), QStringLiteral("Address"),
                                       QStringLiteral("IRQ"), QStringLiteral("Modes"), QStringLiteral("Held by"),
                                       QStringLiteral("May open")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("PortButtons"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Re-checked on every selection change, so clearing the selection disables OK again.
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(!chosenSetting().isEmpty()); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!chosenSetting().isEmpty())
            accept();
    });

    fillTable(ports, current);
    // Set explicitly because, when no row matched current, fillTable selected nothing and the
    // selection signal never fired.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!chosenSetting().isEmpty());
    table_->resizeColumnsToContents();
    // Wide enough for every column, so it never needs to scroll sideways.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header length is the sum of the column widths. Adding the vertical bar's width and both
    // frame edges keeps every column visible when that bar appears.
    table_->setMinimumWidth(table_->horizontalHeader()->length() + table_->verticalScrollBar()->sizeHint().width()
                            + 2 * table_->frameWidth());
}

void ChoosePortDialog::fillTable(const QList<PortEntry>& ports, const QString& current)
{
    // One row per entry, including entries that cannot be chosen.
    table_->setRowCount(static_cast<int>(ports.size()));
    for (int row = 0; row < ports.size(); ++row) {
        const PortEntry& port = ports[row];
        const QString texts[ColumnCount] = {port.name,  port.device, port.address,     port.irq,
                                            port.modes, port.holder, mayOpenText(port)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // Every cell in the row holds the same setting, so chosenSetting works whichever of
            // the row's cells comes first.
            item->setData(Qt::UserRole, port.setting);
            if (port.setting.isEmpty())
                item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            table_->setItem(row, column, item);
        }
        // An empty current never selects a row, because rows without a setting are skipped here.
        if (!port.setting.isEmpty() && port.setting == current)
            table_->selectRow(row);
    }
}

QString ChoosePortDialog::chosenSetting() const
{
    const auto selected = table_->selectedItems();
    // With whole-row single selection, all selected items share one setting. No selection gives an
    // empty string, which the lambdas treat as no choice.
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}
