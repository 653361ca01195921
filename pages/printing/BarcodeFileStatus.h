#pragma once
// The data file of the 2D barcode pages and the read-only field that shows what was read.

class QByteArray;
class QLineEdit;
class QString;
class QWidget;

// "Файл не открыт" until a file is read.
QLineEdit *NewBarcodeFileStatus(QWidget *Parent);

// Reads the file into Data and shows its length in Status; a refused file raises (UserError)
// and leaves both as they were.
void OpenBarcodeFile(const QString &FileName, QByteArray &Data, QLineEdit *Status);
