// The service commands' settings in Tarvik's settings file: any file gives four key bytes and a
// one-digit password, the stored ones when they are well-formed and the register's defaults
// otherwise, and reading them leaves the file as it was.

#include "fuzz/FuzzSupport.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/core/ServiceSettings.h"
#include "shell/core/ParamsStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessel"),
                                   QStringLiteral("Tarvik")).fileName();
    if (fuzz::holdsSerializedVariant(file))
        return 0;
    fuzz::writeSettingsFile(path, file);

    const QByteArray key = OkpKeyUpdateArgs();
    const int password = ServiceTablePassword();
    FUZZ_CHECK(key.size() == 4);
    FUZZ_CHECK(password >= 0 && password <= 9);

    // The stored texts as the store holds them, and what plainly well-formed ones must give.
    QString keyText, passwordText;
    if (const auto store = OpenParamsKey(false)) {
        keyText = store->value(QStringLiteral("FN/OkpKeyUpdateArgs")).toString();
        passwordText = store->value(QStringLiteral("Service/TablePassword")).toString();
    }
    static const QRegularExpression eightHex(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    if (eightHex.match(keyText).hasMatch())
        FUZZ_CHECK(key == QByteArray::fromHex(keyText.toLatin1()));
    else if (keyText.isEmpty())
        FUZZ_CHECK(key == kestrel::emu::DefaultServiceKey);
    if (passwordText.size() == 1 && passwordText.at(0).isDigit() && passwordText.at(0).unicode() < 0x80)
        FUZZ_CHECK(password == passwordText.toInt());
    else if (passwordText.isEmpty() || passwordText.toInt() > 9 || passwordText.toInt() < 0)
        FUZZ_CHECK(password == kestrel::emu::DefaultServicePassword);

    // Reading never writes the user's file.
    QFile after(path);
    FUZZ_CHECK(after.open(QIODevice::ReadOnly));
    FUZZ_CHECK(after.readAll() == file);
    return 0;
}
