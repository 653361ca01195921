#pragma once
// An IPv4 address as four byte fields, first byte first; a dot moves to the next field.

#include <QWidget>
#include <array>

class QLineEdit;

class TIPAddressEdit : public QWidget
{
    Q_OBJECT

public:
    // AName is the accessible name of the whole; the fields are "<AName>, байт N".
    explicit TIPAddressEdit(const QString &AName, QWidget *parent = nullptr);

    // "a.b.c.d"; an empty field shows as 0 (the register's tables hold numbers).
    QString text() const;
    // The four fields' texts as typed, first byte first.
    std::array<QString, 4> fieldTexts() const;
    // A dotted address fills the fields; anything else empties them.
    void setText(const QString &AText);
    void setBytes(const std::array<int, 4> &ABytes);
    void clear();
    QLineEdit *field(int AIndex) const { return FFields[AIndex]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QLineEdit *, 4> FFields{};
};
