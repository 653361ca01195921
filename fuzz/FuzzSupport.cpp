#include "fuzz/FuzzSupport.h"
#include "kestrel/emulator/EmuControl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

void initApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QByteArray(dir.path().toLocal8Bit() + "/config"));
    qputenv("XDG_DATA_HOME", QByteArray(dir.path().toLocal8Bit() + "/data"));
    static QCoreApplication app(argc, argv);
}

int onEmulator(void (*run)(const uint8_t *data, size_t size), const uint8_t *data, size_t size)
{
    static const bool reset = (kestrel::emu::Control::resetAll(), true);
    Q_UNUSED(reset);
    run(data, size);
    kestrel::emu::Control::clearCalls();
    return 0;
}

QString runFile(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

QString inputFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = runFile(name);
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    return path;
}

void writeSettingsFile(const QString &path, const QByteArray &data)
{
    static qint64 written = 0;
    FUZZ_CHECK(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(data) == data.size());
    // The data reaches the file before its time is set: a later flush would set the time again.
    FUZZ_CHECK(f.flush());
    // Seconds from 2001 on: never the time of a write the programs make themselves.
    FUZZ_CHECK(f.setFileTime(QDateTime::fromSecsSinceEpoch(978307200 + ++written, Qt::UTC),
                             QFileDevice::FileModificationTime));
}

bool holdsSerializedVariant(const QByteArray &data)
{
    return data.contains("@Variant(");
}

quint8 Input::byte()
{
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

quint16 Input::word()
{
    return quint16(byte() | (byte() << 8));
}

quint32 Input::dword()
{
    return quint32(word()) | (quint32(word()) << 16);
}

QByteArray Input::bytes()
{
    // The length byte is taken first: what is left is counted after it.
    const size_t want = byte();
    const size_t n = qMin(want, m_size - qMin(m_pos, m_size));
    const QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
    m_pos += n;
    return out;
}

QString Input::text()
{
    return QString::fromUtf8(bytes());
}

QByteArray Input::rest()
{
    const size_t from = qMin(m_pos, m_size);
    m_pos = m_size;
    return QByteArray(reinterpret_cast<const char *>(m_data + from), qsizetype(m_size - from));
}

} // namespace fuzz

// Every target runs with the application object and its own data folders.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApplication();
    return 0;
}
