#pragma once
// What the fuzz targets share: reading typed values off the input, a check that stops the run
// when a property does not hold, and an application object for the units that need one.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// A property that must hold for every input; a failure prints it and aborts, which both the
// fuzzer and the replay test report as a fault.
#define FUZZ_CHECK(cond) ((cond) ? void(0) : fuzz::fail(#cond, __FILE__, __LINE__))

namespace fuzz {

[[noreturn]] void fail(const char *what, const char *file, int line);

// A QCoreApplication for the whole run, and user data folders of the run's own (the emulator
// keeps its registers there).
void initApplication();

// Runs one input against the emulated register, from its factory state at the first input.
// The register's call log goes with the input, so the fuzzer's leak check sees an input free
// what it took (and does not scan a growing heap after every input).
int onEmulator(void (*run)(const uint8_t *data, size_t size), const uint8_t *data, size_t size);

// A file of that name in a folder of the run's own.
QString runFile(const QString &name);
// The input written whole into runFile(name), for units that read files; its path.
QString inputFile(const QString &name, const uint8_t *data, size_t size);
// Writes a settings file (and its folder) with a modification time no earlier write of the run
// gave it: QSettings keeps the files it has read and reads one again only when its size or its
// time changed, so two inputs of one size written within a clock tick would read as the first.
void writeSettingsFile(const QString &path, const QByteArray &data);
// Whether a settings file holds an "@Variant(...)" value. QSettings reads those with QDataStream,
// which reserves as many elements as the data names before reading any: gigabytes of address
// space that are never touched. Qt copes, but the fuzzer's allocation cap would stop the run in
// Qt's code, so the settings targets skip such inputs.
bool holdsSerializedVariant(const QByteArray &data);

// Takes values off the front of the input; past its end every value is zero or empty.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    quint8 byte();
    quint16 word();
    quint32 dword();
    // A length byte, then that many bytes (fewer at the end of the input).
    QByteArray bytes();
    // bytes() as UTF-8 text.
    QString text();
    // Everything not yet taken.
    QByteArray rest();

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace fuzz
