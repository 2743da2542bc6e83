#pragma once

#include "port/PortCatalogue.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// Port > Choose Port...: every port the system reports, with its device, address, IRQ, modes, who holds
// it now and whether this user may open it (and why not), plus the simulated port and direct I/O. A
// USB printer adapter is shown but cannot be chosen.
class ChoosePortDialog : public QDialog {
    Q_OBJECT
public:
    // current: the saved choice, selected at first; environmentSetting: MMP_PORT as the program was
    // started (empty when unset), which wins over the choice, as the dialog says.
    ChoosePortDialog(const QList<PortEntry>& ports, const QString& current, const QString& environmentSetting,
                     QWidget* parent = nullptr);

    // The setting of the selected port (as MMP_PORT); empty when none is selected.
    QString chosenSetting() const;

private:
    void fillTable(const QList<PortEntry>& ports, const QString& current);

    QLabel* note_ = nullptr;
    QTableWidget* table_ = nullptr;
};
