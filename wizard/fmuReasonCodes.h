#pragma once
// Morwen's dialog of the extended reasons for changing the register's data. It is created at
// program start and lives for the whole run; the work-mode page shows it.

#include <QDialog>

class QPushButton;
class QScrollArea;

namespace morwen {

class TfmReasonCodes : public QDialog
{
    Q_OBJECT

public:
    explicit TfmReasonCodes(QWidget *parent = nullptr);
    ~TfmReasonCodes() override;

protected:
    QScrollArea *scrlbx = nullptr;
    QPushButton *btnOk = nullptr;
};

// The dialog created at start; none before it and after it is gone.
extern TfmReasonCodes *fmReasonCodes;

} // namespace morwen
