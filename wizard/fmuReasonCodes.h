#pragma once
// Morwen's dialog of the extended reasons for changing the register's data. It is created at
// program start and lives for the whole run; the work-mode page shows it.

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace morwen {

class TfmReasonCodes : public QDialog
{
    Q_OBJECT

public:
    explicit TfmReasonCodes(QWidget *parent = nullptr);
    ~TfmReasonCodes() override;

    // Each box is checked exactly when the bit of its Tag is set.
    void SetCode(quint32 Value);
    // The bits of the checked boxes.
    quint32 GetCode() const;
    // The box of a reason bit; none for a bit without a reason.
    QCheckBox *CheckBoxOfBit(int ABit) const;
    QList<QCheckBox *> CheckBoxes() const { return FBoxes; }

    QScrollArea *scrlbx = nullptr;
    QPushButton *btnOk = nullptr;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Scrolls by the wheel distance: vertically, or horizontally while Shift is held.
    void FormMouseWheel(QWheelEvent *event);

    QList<QCheckBox *> FBoxes;
};

// The dialog created at start; none before it and after it is gone.
extern TfmReasonCodes *fmReasonCodes;

} // namespace morwen
