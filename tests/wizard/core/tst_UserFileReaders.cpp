// Morwen's readers of user-chosen files (Brisk registration files, OFD templates) over the files
// that must never be read (a FIFO with or without a writer, /dev/zero, a folder, a file one byte
// over the reader's limit) and a file exactly at the limit, which gets past the file checks.

#include "support/UserFileCases.h"

#include "wizard/core/BriskFiles.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/OFDTemplates.h"

#include <QtTest>

using namespace morwen;

namespace {

struct Reader
{
    const char *name;
    qint64 limit;
    std::function<void(const QString &)> read;
};

const QList<Reader> &readers()
{
    static const QList<Reader> list = {
        {"Brisk registration file", MaxBriskFileSize,
         [](const QString &path) {
             TRegParams r;
             LoadRegParams(r, path);
         }},
        {"OFD template", MaxTemplateFileSize, [](const QString &path) { LoadTemplate(path); }},
    };
    return list;
}

} // namespace

class TestUserFileReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWithoutReading_data() { addUserFileReaderRows(readers()); }
    void refusedWithoutReading()
    {
        QFETCH(int, reader);
        QFETCH(UserFileCase, kind);
        const Reader &r = readers()[reader];
        checkUserFileReader(kind, r.limit, [&](const QString &path) {
            try {
                r.read(path);
            } catch (const EWizardError &e) {
                return e.message();
            }
            return QString();
        });
    }
};

QTEST_GUILESS_MAIN(TestUserFileReaders)
#include "tst_UserFileReaders.moc"
