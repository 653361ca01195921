// Brisk registration files: any file read as text lines and as the registration parameters. A
// refused file leaves the record as it was; lines read save and read back the same where the
// file's encoding can hold them.

#include "fuzz/FuzzSupport.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/core/MorwenErrors.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace morwen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString read = fuzz::inputFile(QStringLiteral("read.txt"), data, size);
    const QString saved = fuzz::runFile(QStringLiteral("saved.txt"));
    QStringList lines;
    try {
        lines = LoadTextLines(read);
    } catch (const EWizardError &) {
        return 0;
    }

    // A refused file changes nothing in the record; an accepted one fills it.
    TRegParams R;
    R.User = QStringLiteral("прежний");
    R.OFDPort = 4;
    const QStringList before = RegistrationReportLines(R);
    try {
        ParseRegParams(R, lines);
        FUZZ_CHECK(R.OFDPort >= 0);
    } catch (const EWizardError &) {
        FUZZ_CHECK(RegistrationReportLines(R) == before);
    }

    // Lines the variant's encoding holds, without line breaks, come back as they were.
    QStringEncoder cp1251("windows-1251");
    bool plain = true;
    for (const QString &line : std::as_const(lines)) {
        const QByteArray bytes = cp1251.encode(line);
        if (cp1251.hasError() || line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))
            || bytes.contains('?') != line.contains(QLatin1Char('?')))
            plain = false;
    }
    // A first line whose bytes read as a byte-order mark ("яю", "п»ї") is read back in that
    // encoding: the variant's files carry no such line.
    if (!lines.isEmpty() && QStringDecoder::encodingForData(QByteArray(cp1251.encode(lines.first()))))
        plain = false;
    if (plain && !lines.isEmpty()) {
        SaveTextLines(lines, saved);
        FUZZ_CHECK(LoadTextLines(saved) == lines);
    }
    return 0;
}
